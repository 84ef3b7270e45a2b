#include "app/App.h"

#include "platform/Log.h"

#include <cstdio>

int RunHeadless(const AppOptions& options);

#ifndef RUNEDEEP_HAVE_SDL
// A build without the SDL backend plays headless.
int RunDesktop(const AppOptions& options)
{
    Log::Warn("App: this build has no window; running headless");
    return RunHeadless(options);
}
#endif
