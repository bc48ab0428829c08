"use client";

/** The first-run tour of the frame: ten steps, finished or skipped for good, closed for a day. */
import { driver, type DriveStep } from "driver.js";
import "driver.js/dist/driver.css";
import "./dashboard-tour.css";
import { useEffect } from "react";
import { isTourEligible, markTourCompleted, snoozeTour } from "./tour-eligibility";

export const TOUR_START_DELAY_MS = 1000;

const step = (element: string | undefined, side: "right" | "left" | undefined, description: string): DriveStep => ({
  ...(element ? { element } : {}),
  popover: { description, ...(side ? { side } : {}) },
});

export const TOUR_STEPS: DriveStep[] = [
  step(undefined, undefined, "Welcome to Kelvora! Let's take a quick tour of your Store Management App. Feel free to skip this tour if you're familiar with the app."),
  step("#tour-nav-dashboard", "right", "This is your main dashboard, showing daily sales and vital store metrics."),
  step("#tour-nav-inventory", "right", "Manage all your products, variations, and stock levels from here."),
  step("#tour-nav-pos", "right", "Access the Point of Sale terminal to ring up customers and process offline transactions."),
  step("#tour-nav-customers", "right", "View and manage all your loyal customers and their purchase history."),
  step("#tour-nav-settings", "right", "Configure your store settings, receipt printing, and synchronization."),
  step("#tour-nav-collapse", "right", "Expand or shrink the sidebar to give yourself more screen space."),
  step("#tour-sync-indicator", "right", "Ensure your data is securely backed up and synced across all your devices."),
  step("#tour-theme-customizer", "left", "Personalize your dashboard with custom colors and shapes."),
  step("#tour-theme-toggle", "left", "Customize your visual experience by switching between light and dark themes."),
];

export default function DashboardTour() {
  useEffect(() => {
    const tour = driver({
      steps: TOUR_STEPS,
      showProgress: true,
      smoothScroll: true,
      allowClose: true,
      overlayClickBehavior: "none",
      // A step whose element is not on the page (a hidden sidebar, an item the user lacks) is passed over.
      skipMissingElement: true,
      showButtons: ["next", "previous", "close"],
      doneBtnText: "Finish",
      stagePadding: 20,
      popoverOffset: 10,
      popoverClass: "kelvora-tour",
      onPopoverRender: (popover) => {
        const skip = document.createElement("button");
        skip.type = "button";
        skip.textContent = "Skip";
        skip.className = "driver-popover-footer-btn kelvora-tour-skip";
        skip.addEventListener("click", () => {
          markTourCompleted();
          tour.destroy();
        });
        popover.footer.prepend(skip);
      },
      // Every end the user chooses passes here (an end by the page, on unmount, does not).
      onDestroyStarted: (_element, _step, { reason }) => {
        if (reason === "done") markTourCompleted();
        else if (reason === "close" || reason === "escape") snoozeTour();
        tour.destroy();
      },
    });
    const start = setTimeout(() => {
      if (isTourEligible()) tour.drive();
    }, TOUR_START_DELAY_MS);
    return () => {
      clearTimeout(start);
      if (tour.isActive()) tour.destroy();
    };
  }, []);
  return null;
}
