"use client";

/** The account menu: who is signed in, help, switching user and signing out. */
import { HelpCircleIcon, LogOutIcon, SettingsIcon, SparklesIcon, UsersIcon } from "lucide-react";
import Link from "next/link";
import { useRouter } from "next/navigation";
import { useState, type ReactNode } from "react";
import { clearRecentUsers, clearStoredUser } from "@/foundation/storage/named-keys";
import { Button } from "@/foundation/ui/button";
import { ConfirmDialog } from "@/foundation/ui/confirm-dialog";
import { Drawer, DrawerContent, DrawerDescription, DrawerTitle } from "@/foundation/ui/drawer";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuLabel, DropdownMenuSeparator, DropdownMenuTrigger } from "@/foundation/ui/dropdown-menu";
import { useIsTouchDevice } from "@/foundation/ui/use-media-query";
import { getSyncQueueCount, useAuth, useAutoLockStore, useStore, type SessionUser } from "@/identity";
import { useUnfinishedStockCountOnDevice } from "@/stock/local-drafts";
import { useAssistantPanel } from "./assistant";
import { exitConfirmation, type ExitConfirmation } from "./exit-confirmation";
import { ModeToggle } from "./mode-toggle";
import { ThemeCustomizerButton, ThemeCustomizerSheet } from "./theme-customizer";

const roleLabel = (role: string) => role.replaceAll("_", " ");
const fullName = (user: SessionUser) => [user.first_name, user.last_name].filter(Boolean).join(" ") || user.username;
const initials = (user: SessionUser) =>
  ((user.first_name?.[0] ?? "") + (user.last_name?.[0] ?? "")).toUpperCase() || (user.username?.[0] ?? "U").toUpperCase();

function AppearanceRow({ onCustomize }: { onCustomize(): void }) {
  return (
    <div className="flex items-center justify-between gap-2 px-2 py-1.5 text-sm">
      <span>Appearance</span>
      <span className="flex items-center gap-2">
        <ModeToggle />
        <ThemeCustomizerButton onOpen={onCustomize} />
      </span>
    </div>
  );
}

function Avatar({ user }: { user: SessionUser }) {
  return (
    <span aria-hidden="true" className="flex size-8 shrink-0 items-center justify-center rounded-full bg-primary text-xs font-semibold text-primary-foreground">
      {initials(user)}
    </span>
  );
}

interface PendingExit {
  confirmation: ExitConfirmation;
  proceed(): Promise<void> | void;
}

/** The switch and sign-out actions, each asking first when work would be left behind. */
function useExitActions() {
  const router = useRouter();
  const { logout } = useAuth();
  const { activeStoreId } = useStore();
  const countInProgress = useUnfinishedStockCountOnDevice(activeStoreId !== null);
  const [pending, setPending] = useState<PendingExit | null>(null);

  const switchAccount = () => useAutoLockStore.getState().lockForSwitch();
  const signOut = async () => {
    clearRecentUsers();
    await logout();
    router.push("/login");
  };
  const ask = async (kind: "switch" | "signOut") => {
    const pendingRows = kind === "signOut" ? await getSyncQueueCount().catch(() => 0) : 0;
    const confirmation = exitConfirmation(kind, { pendingRows, countInProgress });
    const proceed = kind === "switch" ? switchAccount : signOut;
    if (confirmation) setPending({ confirmation, proceed });
    else await proceed();
  };
  return { pending, setPending, ask };
}

function ExitDialog({ pending, onClose }: { pending: PendingExit | null; onClose(): void }) {
  if (!pending) return null;
  const { confirmation } = pending;
  return (
    <ConfirmDialog
      open
      onOpenChange={(open) => !open && onClose()}
      title={confirmation.title}
      description={
        <span className="flex flex-col gap-2">
          {confirmation.paragraphs.map((text) => (
            <span key={text}>{text}</span>
          ))}
        </span>
      }
      confirmLabel={confirmation.confirmLabel}
      cancelLabel="Stay signed in"
      variant={confirmation.destructive ? "destructive" : "default"}
      onConfirm={async () => {
        onClose();
        await pending.proceed();
      }}
    />
  );
}

interface AccountMenuProps {
  /** Null once the window has lost its user (signed out elsewhere, storage cleared). */
  user: SessionUser | null;
  /** Shows the name and role beside the avatar (the expanded sidebar). */
  showName?: boolean;
  onOpenChange?(open: boolean): void;
}

/** What is left of the menu when nobody is signed in: a way back to the sign-in page with a clean slate. */
function LogInAgainButton() {
  const router = useRouter();
  return (
    <Button
      variant="destructive"
      size="sm"
      onClick={() => {
        clearStoredUser();
        clearRecentUsers();
        router.push("/login");
      }}
    >
      Log in again
    </Button>
  );
}

export function AccountMenu({ user, ...props }: AccountMenuProps) {
  return user ? <SignedInAccountMenu user={user} {...props} /> : <LogInAgainButton />;
}

function SignedInAccountMenu({ user, showName = false, onOpenChange }: AccountMenuProps & { user: SessionUser }) {
  const isTouch = useIsTouchDevice();
  const [open, setOpen] = useState(false);
  const [customizing, setCustomizing] = useState(false);
  const { pending, setPending, ask } = useExitActions();
  const changeOpen = (next: boolean) => {
    setOpen(next);
    onOpenChange?.(next);
  };
  const customize = () => {
    changeOpen(false);
    setCustomizing(true);
  };
  const run = (kind: "switch" | "signOut") => {
    changeOpen(false);
    void ask(kind);
  };

  const trigger: ReactNode = (
    <>
      <span className="sr-only">Account menu</span>
      <Avatar user={user} />
      {showName && (
        <span className="flex min-w-0 flex-col text-left">
          <span className="truncate text-sm font-medium">{fullName(user)}</span>
          <span className="truncate text-xs capitalize text-muted-foreground">{roleLabel(user.role)}</span>
        </span>
      )}
    </>
  );
  const triggerClass = "flex min-w-0 items-center gap-2 rounded-md p-1 hover:bg-accent";

  return (
    <>
      {isTouch ? (
        <>
          <button type="button" className={triggerClass} onClick={() => changeOpen(true)}>
            {trigger}
          </button>
          <Drawer open={open} onOpenChange={changeOpen} shouldScaleBackground={false}>
            <DrawerContent>
              <div className="flex items-center gap-3 px-4 pt-3">
                <Avatar user={user} />
                <div className="min-w-0">
                  <DrawerTitle className="truncate text-base font-semibold">{fullName(user)}</DrawerTitle>
                  <DrawerDescription className="capitalize">{roleLabel(user.role)}</DrawerDescription>
                </div>
              </div>
              <div className="flex flex-col gap-1 p-3">
                <AppearanceRow onCustomize={customize} />
                <Button asChild variant="ghost" className="justify-start" onClick={() => changeOpen(false)}>
                  <Link href="/settings">
                    <SettingsIcon aria-hidden="true" /> Settings
                  </Link>
                </Button>
                <Button asChild variant="ghost" className="justify-start" onClick={() => changeOpen(false)}>
                  <Link href="/help">
                    <HelpCircleIcon aria-hidden="true" /> Help & Support
                  </Link>
                </Button>
                <Button
                  variant="ghost"
                  className="justify-start"
                  onClick={() => {
                    changeOpen(false);
                    useAssistantPanel.getState().open();
                  }}
                >
                  <SparklesIcon aria-hidden="true" /> Ask KelvoAI (Beta)
                </Button>
                <Button variant="ghost" className="justify-start" onClick={() => run("switch")}>
                  <UsersIcon aria-hidden="true" /> Switch Account
                </Button>
                <Button variant="ghost" className="justify-start text-destructive" onClick={() => run("signOut")}>
                  <LogOutIcon aria-hidden="true" /> Log out completely
                </Button>
              </div>
            </DrawerContent>
          </Drawer>
        </>
      ) : (
        <DropdownMenu open={open} onOpenChange={changeOpen}>
          <DropdownMenuTrigger className={triggerClass}>
            {trigger}
          </DropdownMenuTrigger>
          <DropdownMenuContent align="end" side="top" className="w-56">
            <DropdownMenuLabel className="flex flex-col">
              <span className="truncate">{fullName(user)}</span>
              <span className="truncate text-xs font-normal capitalize text-muted-foreground">{roleLabel(user.role)}</span>
            </DropdownMenuLabel>
            <DropdownMenuSeparator />
            <AppearanceRow onCustomize={customize} />
            <DropdownMenuSeparator />
            <DropdownMenuItem asChild>
              <Link href="/help">
                <HelpCircleIcon aria-hidden="true" /> Help & Support
              </Link>
            </DropdownMenuItem>
            <DropdownMenuItem onSelect={() => useAssistantPanel.getState().open()}>
              <SparklesIcon aria-hidden="true" /> Ask KelvoAI (Beta)
            </DropdownMenuItem>
            <DropdownMenuItem onSelect={() => run("switch")}>
              <UsersIcon aria-hidden="true" /> Switch Account
            </DropdownMenuItem>
            <DropdownMenuSeparator />
            <DropdownMenuItem variant="destructive" onSelect={() => run("signOut")}>
              <LogOutIcon aria-hidden="true" /> Log out completely
            </DropdownMenuItem>
          </DropdownMenuContent>
        </DropdownMenu>
      )}
      <ExitDialog pending={pending} onClose={() => setPending(null)} />
      <ThemeCustomizerSheet open={customizing} onOpenChange={setCustomizing} />
    </>
  );
}
