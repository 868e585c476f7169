# The smallest WebAssembly module that holds a vector instruction (a function
# that answers i8x16.popcnt of a splat). A browser that validates it runs the
# game built with WebAssembly's vector loops: the page picks its module by it,
# and the site's worker keeps only the module the page will fetch.
set(WOBBLIX_VECTOR_PROBE "0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11")
