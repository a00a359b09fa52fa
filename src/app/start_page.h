#pragma once

class HomeScreen;
class UiContext;

// The first page of the window, the base of the page stack: the home screen, with the editor opened
// over it when it opens a map, and the stage over the editor. The one place where screens are
// connected to one another.
HomeScreen* createStartPage(UiContext& context);
