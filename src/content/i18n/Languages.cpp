/*
 * Loads the embedded translation catalogues into Translation and picks the language to use.
 * Install has to come before ApplyChoice, because a stored language counts only if Translation
 * already has a catalogue for it.
 */
#include "content/i18n/Languages.h"

#include "online/SettingsScript.h"

#include "platform/Log.h"
#include "platform/Platform.h"
#include "platform/Translation.h"

void Languages::Install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (const Embedded& e : EmbeddedCatalogues()) {
        std::string error;
        auto catalogue = MoCatalogue::Read(e.bytes, error);
        if (!catalogue) {
            Log::Error("Languages: the \"{}\" catalogue (po/{}.po) does not read: {}", e.language, e.language,
                error);
            continue;
        }
        Translation::AddCatalogue(e.language, std::move(catalogue));
    }
}

void Languages::ApplyChoice()
{
    std::string chosen = Platform::Prefs().GetString(SettingsScript::LanguageKey);
    if (!chosen.empty() && !Translation::Has(chosen)) {
        Log::Warn("Languages: the stored language \"{}\" has no catalogue; the system's is used",
            chosen.substr(0, 20));
        // Cleared so that the next test treats it like no stored choice; the preference itself
        // stays as it was.
        chosen.clear();
    }
    if (chosen.empty())
        chosen = Translation::SystemLanguage("en");
    Translation::SetLanguage(chosen);
    Log::Info("Languages: the game speaks \"{}\"", chosen);
}
