#pragma once

#include "GoodsCatalog.h"

#include <map>
#include <string>

using FormFields = std::multimap<std::string, std::string>;

// The answer of a provider on a payment step that came back to us.
struct PaymentResult {
    bool paid { false };
    // The provider's own id of the transaction; each id credits once.
    std::string transactionId {};
    std::string error {};
};

// A payment provider. The checkout page shows its payment step; the step posts back to
// "/api/payment/pay" with the single-use ticket, and Confirm tells whether the money came in.
class PaymentProvider {
public:
    virtual ~PaymentProvider() = default;
    // A short key; credit sources are "<Name>:<transaction id>".
    virtual std::string Name() const = 0;
    // The HTML of the payment step (a form posting the ticket back).
    virtual std::string PaymentStep(const std::string& ticket, const Goods& goods) const = 0;
    virtual PaymentResult Confirm(const std::string& ticket, const FormFields& form) = 0;
};
