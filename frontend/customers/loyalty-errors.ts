/** The two ways redeeming a reward at a sale fails; either undoes the whole sale. */

export class InsufficientLoyaltyPointsError extends Error {
  constructor(message = "Customer no longer has enough points for this reward") {
    super(message);
    this.name = "InsufficientLoyaltyPointsError";
  }
}

export class LoyaltyRedemptionBelowMinimumError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "LoyaltyRedemptionBelowMinimumError";
  }
}

export function isLoyaltyRedemptionError(error: unknown): error is InsufficientLoyaltyPointsError | LoyaltyRedemptionBelowMinimumError {
  return error instanceof InsufficientLoyaltyPointsError || error instanceof LoyaltyRedemptionBelowMinimumError;
}
