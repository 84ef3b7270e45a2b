/*
 * Checks an address before asking the browser for a tab; a refused address and a blocked tab both
 * return false, but only the blocked one is counted.
 */
#include "platform/web/TabBrowser.h"

#include "platform/Log.h"
#include "platform/web/WebAddress.h"
#include "platform/web/WebJs.h"

bool TabBrowser::OpenURL(const std::string& url)
{
    if (!WebAddress::IsWebAddress(url)) {
        Log::Warn("TabBrowser: refusing to open '{}': not a web address", WebAddress::ForLog(url));
        return false;
    }
    if (!runedeep_open_tab(url.c_str())) {
        ++blocked;
        Log::Warn("TabBrowser: the browser blocked the new tab for {}", WebAddress::ForLog(url));
        return false;
    }
    return true;
}
