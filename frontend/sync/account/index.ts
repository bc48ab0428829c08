// The cloud account screens of the settings area (the fleet overview is in ../fleet) and what they
// read from the session.
export { CloudAccountContext, useCloudAccount, type CloudAccountUser, type CloudAccountValue, type LinkResult } from "./cloud-account-context";
export { CloudLinkDialog, normaliseRelinkCode, type CloudLinkDialogProps } from "./cloud-link-dialog";
export { PersonalInfoCard } from "./personal-info-card";
export { RelinkCodeButton } from "./relink-code-button";
export { SessionsCard } from "./sessions-card";
