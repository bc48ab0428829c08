"use client";

import { useState } from "react";

/** The value, or while it is null the last value that was not (keeps a closing panel's content). */
export function useLastNonNull<T>(value: T | null): T | null {
  const [last, setLast] = useState(value);
  if (value !== null && value !== last) setLast(value);
  return value ?? last;
}
