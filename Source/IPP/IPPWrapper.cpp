#include "IPPWrapper.h"
