#error "the core reaches the outside only through seam/host.h"
