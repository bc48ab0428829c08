"use client";

// The catalog's two settings sections as the settings area shows them: their content is for admins only.
import { useAuth } from "@/identity";
import { CategorySettings } from "./category-settings";
import { UnitSettings } from "./unit-settings";

export function CategorySettingsSection() {
  return useAuth().isAdmin ? <CategorySettings /> : null;
}

export function UnitSettingsSection() {
  return useAuth().isAdmin ? <UnitSettings /> : null;
}
