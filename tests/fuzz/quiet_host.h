// A host for the fuzz targets that shows, sounds and stores nothing: a
// window that is always there, no messages, no running instance, a score
// file with nothing in it. A target sets the few members it watches.
#pragma once

#include <cstdint>

#include "seam/host.h"

namespace quiet {

inline bool no()
{
    return false;
}
inline bool yes()
{
    return true;
}
inline int one()
{
    return 1;
}
inline void nothing() {}
inline void setTimer(uint32_t) {}
inline int getMessage(Message*)
{
    return 0;
}
inline intptr_t defaultProcessing(const Message&)
{
    return 0;
}
inline void postQuit(int) {}
inline void copyToWindow(const uint8_t*, int, int, int, int) {}
inline void playSound(const char*, bool) {}
inline bool openScore(ScoreFileMode)
{
    return false;
}
inline int readScore()
{
    return -1;
}
inline void writeScore(uint8_t) {}

}  // namespace quiet

constexpr Host quietHost()
{
    return Host{
        .findRunningInstance = quiet::no,
        .registerWindowClass = quiet::yes,
        .createWindow = quiet::yes,
        .checkWindow = quiet::one,
        .showWindow = quiet::nothing,
        .updateWindow = quiet::nothing,
        .setTimer = quiet::setTimer,
        .getMessage = quiet::getMessage,
        .defaultProcessing = quiet::defaultProcessing,
        .postQuit = quiet::postQuit,
        .getDrawingContext = quiet::yes,
        .releaseDrawingContext = quiet::nothing,
        .copyToWindow = quiet::copyToWindow,
        .playSound = quiet::playSound,
        .openScoreFile = quiet::openScore,
        .readScoreByte = quiet::readScore,
        .writeScoreByte = quiet::writeScore,
        .closeScoreFile = quiet::nothing,
    };
}
