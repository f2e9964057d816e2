#include "host/vn.h"
