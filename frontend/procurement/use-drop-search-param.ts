"use client";

import { usePathname, useRouter, useSearchParams } from "next/navigation";

/** Removes `name` from the address without a new history entry, keeping the other parameters. */
export function useDropSearchParam(): (name: string) => void {
  const params = useSearchParams();
  const router = useRouter();
  const pathname = usePathname();
  return (name: string) => {
    const next = new URLSearchParams(params.toString());
    next.delete(name);
    const query = next.toString();
    router.replace(query ? `${pathname}?${query}` : pathname, { scroll: false });
  };
}
