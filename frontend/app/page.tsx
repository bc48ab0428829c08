export default function StartPage() {
  return (
    <main className="flex min-h-screen items-center justify-center">
      <h1 data-testid="app-name" className="text-3xl font-semibold">
        Kelvora
      </h1>
    </main>
  );
}
