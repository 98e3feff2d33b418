// Module velutil: the text and date utilities every other layer uses.
#pragma once

#include "util/datetime.h"
#include "util/linelist.h"
#include "util/memstream.h"
#include "util/strutil.h"
