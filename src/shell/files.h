#pragma once
// The game's files in its folder ("rigwain.cfg", "rigwain.txt") are reached through the
// machine's edge, which reads only plain files, never blocks on opening one and never reads
// more than asked: a FIFO, a device or a huge file under one of those names can do no harm.

#include "platform/files.h"
