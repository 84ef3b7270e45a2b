#include "SandboxPaymentProvider.h"

#include "PageTemplate.h"
#include "ServerCrypto.h"

std::string SandboxPaymentProvider::PaymentStep(const std::string& ticket, const Goods&) const
{
    return "<div class=\"sandbox\">SANDBOX &mdash; test payment, no money is charged.</div>\n"
           "<form method=\"post\" action=\"/api/payment/pay\">\n"
           "<input type=\"hidden\" name=\"ticket\" value=\""
        + PageTemplate::Escape(ticket)
        + "\">\n"
          "<button type=\"submit\">Pay</button>\n"
          "</form>\n";
}

PaymentResult SandboxPaymentProvider::Confirm(const std::string& ticket, const FormFields&)
{
    // The same ticket always names the same transaction, so a resent form cannot credit twice.
    return PaymentResult { true, ServerCrypto::Sha256Hex("sandbox-transaction:" + ticket).substr(0, 32), {} };
}
