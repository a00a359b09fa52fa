/*
 * Builds the home page and, when the home page asks, pushes an editor onto the window's page
 * stack; the editor can in turn push the stage.
 */
#include "app/start_page.h"

#include "screens/editor_screen.h"
#include "screens/home_screen.h"
#include "screens/stage_screen.h"
#include "widgets/page_stack.h"
#include "widgets/ui_context.h"

namespace {

void pushEditor(UiContext& context, bool editSelectedNode) {
    PageStack* pages = context.pages();
    // With no page stack, the request is ignored.
    if (!pages)
        return;
    auto* editor = new EditorScreen(context, EditorScreenOptions{.editSelectedNodeOnOpen = editSelectedNode});
    // The window's title follows the top page's.
    editor->setWindowTitle(editor->windowTitleText());
    QObject::connect(editor, &EditorScreen::windowTitleChanged, editor, &QWidget::setWindowTitle);
    // The stage closes itself back to the editor.
    QObject::connect(editor, &EditorScreen::stageRequested, editor, [&context] {
        if (PageStack* stagePages = context.pages())
            stagePages->push(new StageScreen(context));
    });
    pages->push(editor);
}

} // namespace

HomeScreen* createStartPage(UiContext& context) {
    auto* home = new HomeScreen(context);
    QObject::connect(home, &HomeScreen::openEditorRequested, home,
                     [&context](bool editSelectedNode) { pushEditor(context, editSelectedNode); });
    return home;
}
