#pragma once

#include "PaymentProvider.h"

// A test provider for development and review builds: its "Pay" button confirms at once and
// no money moves. The page says so in plain words.
class SandboxPaymentProvider : public PaymentProvider {
public:
    std::string Name() const override { return "sandbox"; }
    std::string PaymentStep(const std::string& ticket, const Goods& goods) const override;
    PaymentResult Confirm(const std::string& ticket, const FormFields& form) override;
};
