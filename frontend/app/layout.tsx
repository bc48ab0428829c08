import type { Metadata, Viewport } from "next";
import type { CSSProperties, ReactNode } from "react";
import { AppFrame } from "@/foundation/frame/app-frame";
import "./globals.css";

export const metadata: Metadata = {
  title: "Kelvora - NextGen Retail & Store OS",
  description: "Professional business management system for retail stores and stores",
  manifest: "/manifest.json",
  formatDetection: { telephone: false },
  appleWebApp: { capable: true, title: "Kelvora", statusBarStyle: "default" },
  icons: {
    icon: [
      { url: "/favicon-96x96.png", sizes: "96x96", type: "image/png" },
      { url: "/favicon.svg", type: "image/svg+xml" },
    ],
    shortcut: "/favicon.ico",
    apple: "/apple-touch-icon.png",
  },
};

export const viewport: Viewport = {
  width: "device-width",
  initialScale: 1,
  viewportFit: "cover",
  themeColor: [
    { media: "(prefers-color-scheme: light)", color: "white" },
    { media: "(prefers-color-scheme: dark)", color: "black" },
  ],
};

export default function RootLayout({ children }: { children: ReactNode }) {
  return (
    <html lang="en" className="antialiased">
      <body className="font-sans min-h-screen flex flex-col" style={{ "--host-inset-top": "0px" } as CSSProperties}>
        <AppFrame>{children}</AppFrame>
      </body>
    </html>
  );
}
