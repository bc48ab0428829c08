/** The settings area: its page, tab table, accessor and the installed-web-app test. */
export { SettingsPage, type SettingsPageProps } from "./settings-page";
export { SETTINGS_ROUTE_KEYS, SETTINGS_TABS, canAccessTab, type SettingsTabKey } from "./settings-tabs";
export { useSettings, type SettingsValue } from "./use-settings";
export { isStandalonePwa } from "./standalone";
