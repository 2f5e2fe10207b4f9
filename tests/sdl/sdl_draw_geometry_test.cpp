// The picture tests again with every quad drawn by SDL_RenderGeometry, the
// path of accelerated renderers.
#define STG_TEST_GEOMETRY 1
#include "tests/sdl/sdl_draw_test.cpp"
