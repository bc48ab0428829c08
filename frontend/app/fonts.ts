// The two font families, bound from npm packages (nothing is downloaded at build or run time).
import localFont from "next/font/local";

export const inter = localFont({
  src: [
    { path: "../../node_modules/@fontsource/inter/files/inter-latin-100-normal.woff2", weight: "100" },
    { path: "../../node_modules/@fontsource/inter/files/inter-latin-200-normal.woff2", weight: "200" },
    { path: "../../node_modules/@fontsource/inter/files/inter-latin-300-normal.woff2", weight: "300" },
    { path: "../../node_modules/@fontsource/inter/files/inter-latin-400-normal.woff2", weight: "400" },
    { path: "../../node_modules/@fontsource/inter/files/inter-latin-500-normal.woff2", weight: "500" },
    { path: "../../node_modules/@fontsource/inter/files/inter-latin-600-normal.woff2", weight: "600" },
    { path: "../../node_modules/@fontsource/inter/files/inter-latin-700-normal.woff2", weight: "700" },
    { path: "../../node_modules/@fontsource/inter/files/inter-latin-800-normal.woff2", weight: "800" },
    { path: "../../node_modules/@fontsource/inter/files/inter-latin-900-normal.woff2", weight: "900" },
  ],
  variable: "--font-sans",
  display: "swap",
  preload: false,
  fallback: ["Arial"],
});

export const montserrat = localFont({
  src: [
    { path: "../../node_modules/@fontsource/montserrat/files/montserrat-latin-400-normal.woff2", weight: "400" },
    { path: "../../node_modules/@fontsource/montserrat/files/montserrat-latin-500-normal.woff2", weight: "500" },
    { path: "../../node_modules/@fontsource/montserrat/files/montserrat-latin-600-normal.woff2", weight: "600" },
    { path: "../../node_modules/@fontsource/montserrat/files/montserrat-latin-700-normal.woff2", weight: "700" },
    { path: "../../node_modules/@fontsource/montserrat/files/montserrat-latin-800-normal.woff2", weight: "800" },
  ],
  variable: "--font-heading",
  display: "swap",
  preload: false,
  fallback: ["Arial"],
});
