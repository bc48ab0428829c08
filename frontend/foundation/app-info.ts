export const APP_NAME = "Kelvora";
