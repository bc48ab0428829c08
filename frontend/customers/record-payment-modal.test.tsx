// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { toast } from "sonner";
import { overpaymentMessage } from "./credit-accounts";
import { RecordPaymentModal } from "./record-payment-modal";

vi.mock("sonner", () => ({ toast: { success: vi.fn(), error: vi.fn() } }));

const ada = { id: "c-1", name: "Ada Obi", outstanding_balance: 500 };
const bola = { id: "c-2", name: "Bola Ade", outstanding_balance: 80 };

describe("RecordPaymentModal", () => {
  afterEach(() => {
    cleanup();
    vi.clearAllMocks();
  });

  const amountField = () => screen.getByLabelText("Amount *") as HTMLInputElement;
  const notesField = () => screen.getByLabelText("Notes (Optional)") as HTMLTextAreaElement;

  it("offers the balance and starts again for another customer or offered amount", () => {
    const view = render(<RecordPaymentModal open onClose={() => {}} customer={ada} onSubmit={vi.fn()} />);
    expect(screen.getByText(/Log a debt payment for Ada Obi\. Outstanding balance: .*500/)).toBeTruthy();
    expect(amountField().value).toBe("500");
    fireEvent.change(amountField(), { target: { value: "120" } });
    fireEvent.change(notesField(), { target: { value: "first half" } });

    view.rerender(<RecordPaymentModal open onClose={() => {}} customer={bola} onSubmit={vi.fn()} />);
    expect(amountField().value).toBe("80");
    expect(notesField().value).toBe("");
    view.rerender(<RecordPaymentModal open onClose={() => {}} customer={bola} amount={30} onSubmit={vi.fn()} />);
    expect(amountField().value).toBe("30");
  });

  it("submits nothing for an empty, zero or excessive amount, and shows Recording... while it submits", async () => {
    let finish!: () => void;
    const onSubmit = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)));
    render(<RecordPaymentModal open onClose={() => {}} customer={ada} onSubmit={onSubmit} />);
    const submit = () => fireEvent.click(screen.getByRole("button", { name: /Record Payment|Recording/ }));

    for (const value of ["", "0", "-3"]) {
      fireEvent.change(amountField(), { target: { value } });
      submit();
    }
    fireEvent.change(amountField(), { target: { value: "500.01" } });
    submit();
    expect(toast.error).toHaveBeenCalledWith(overpaymentMessage(500, "NGN"));
    expect(onSubmit).not.toHaveBeenCalled();

    fireEvent.change(amountField(), { target: { value: "200" } });
    fireEvent.change(notesField(), { target: { value: "cash at the counter" } });
    submit();
    expect(onSubmit).toHaveBeenCalledWith(200, "cash", "cash at the counter");
    expect(await screen.findByRole("button", { name: "Recording..." })).toBeTruthy();
    finish();
    expect(await screen.findByRole("button", { name: "Record Payment" })).toBeTruthy();
  });
});
