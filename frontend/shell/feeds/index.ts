export { CloudBroadcastBanner, HeaderNotificationBell } from "./cloud-feeds";
export { OnlineOrdersDialog } from "./online-orders-dialog";
export { useOnlineOrdersDialog } from "./online-orders-store";
