/** The title and line under it that open every setup step. */
export function StepHeading({ title, description }: { title: string; description: string }) {
  return (
    <div className="text-center">
      <h1 className="font-heading text-2xl font-semibold">{title}</h1>
      <p className="mt-1 text-muted-foreground">{description}</p>
    </div>
  );
}
