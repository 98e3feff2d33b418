// Module velutil: the text and date utilities every other layer uses.
#pragma once

#include "datetime.h"
#include "linelist.h"
#include "memstream.h"
#include "strutil.h"
