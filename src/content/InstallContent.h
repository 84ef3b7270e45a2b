#pragma once

// Installs the whole game, once per process and in this order: the connections between the
// folders, the data tables, the sounds, the pictures and the object templates, and then every
// scene with the objects it is built from, in the order they are built (later ones are drawn on
// top). Content is code: a restart keeps it, like the scenes, and a second call does nothing.
void InstallContent();
