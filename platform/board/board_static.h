// The board's own static files, built into the program: its style sheet and
// the game's icon. Served at /static/.
#pragma once

#include "platform/board/site_files.h"

void addBoardStaticFiles(SiteFiles& files);
