#include "web/page_fetch.h"
