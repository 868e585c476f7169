/*
 * Builds folder paths from environment variables, accepting only absolute ones, and falls back on
 * the home folder; nothing is created or checked on disk.
 */
#include "platform/desktop/xdg_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    const passwd* user = ::getpwuid(::getuid());
    return user && user->pw_dir && user->pw_dir[0] == '/' ? user->pw_dir : "";
}

std::string xdgFolder(const char* variable, const char* fallbackUnderHome)
{
    const char* value = std::getenv(variable);
    std::string base;
    if (value && value[0] == '/') {
        base = value;
    } else {
        const std::string home = homeFolder();
        if (home.empty())
            return {};
        base = home + "/" + fallbackUnderHome;
    }
    // Strips repeated slashes too, so "/data//" becomes "/data", while the size test keeps a bare
    // "/" from becoming empty.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base;
}
