// zibo-edit: the level editor and pack builder.
#include "editor.h"

int main(int argc, char **argv) { return editor_main(argc, argv); }
