/*
 * Builds the editor's top bar: a bold title field that strips pasted line breaks, and a row of
 * 40-pixel icon buttons whose clicks are forwarded as request signals. setCommands binds undo,
 * redo, save and the stage buttons to the editor's actions. setLook applies icons, colours and
 * texts and rebuilds the print menu, and setState refreshes the title and the toggle buttons' tips
 * and icons. setWindowMetrics hides buttons below fixed width thresholds, and the overflow button
 * then builds a fresh menu holding what is hidden. The tips, the print menu and the overflow menu
 * stay empty until setLook has stored the localizations.
 */
#include "widgets/editor/editor_toolbar.h"

#include "widgets/spelling/spelling_menu.h"
#include "widgets/theme/app_theme.h"

#include "l10n/app_localizations.h"
#include "widgets/icons/icon_set.h"
#include "widgets/zoom_level_button.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

MapTitleField::MapTitleField(QWidget* parent) : QLineEdit(parent) {
    new LineEditSpelling(this);
    setFrame(false);
    QFont font = this->font();
    font.setPixelSize(22);
    font.setBold(true);
    setFont(font);
    // Text without breaks returns at once, so typing costs only this check.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
            return;
        // Pasted line breaks never reach the title.
        const int cursor = cursorPosition();
        QString clean = text;
        // Only breaks left of the cursor move it. For example, with "ab\r\ncd" and the cursor at 6
        // after "d", two breaks lie before it, so the cursor lands at 4, still after "d" in
        // "abcd".
        const int before =
            int(text.left(cursor).count(QLatin1Char('\n')) + text.left(cursor).count(QLatin1Char('\r')));
        clean.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        // setText emits textChanged again, but the cleaned text holds no breaks, so that nested
        // call stops at the first test.
        setText(clean);
        setCursorPosition(cursor - before);
    });
    // The field only reports the text. The title it shows is confirmed later through followTitle.
    connect(this, &QLineEdit::returnPressed, this, [this] { Q_EMIT renameRequested(text()); });
}

void MapTitleField::followTitle(const QString& title) {
    // The field is overwritten only when the title differs from the one last followed. Repeated
    // setState calls carrying an unchanged title therefore leave a half-typed edit alone, while a
    // title renamed elsewhere replaces it.
    if (title != m_lastTitle && title != text()) {
        setText(title);
        setCursorPosition(int(title.size()));
    }
    // Updated even when the text was kept, so the next call compares against what the editor last
    // reported.
    m_lastTitle = title;
    setToolTip(title);
}

EditorToolbar::EditorToolbar(QWidget* parent) : QWidget(parent) {
    setFixedHeight(kHeight);
    m_home = iconButton();
    m_title = new MapTitleField(this);
    m_titleSpacer = new QWidget(this);
    m_busy = new QProgressBar(this);
    // A 0..0 range makes the bar an endless busy animation.
    m_busy->setRange(0, 0);
    m_busy->setFixedWidth(96);
    m_busy->setTextVisible(false);
    m_busy->hide();
    m_undo = iconButton();
    m_redo = iconButton();
    m_documents = iconButton();
    m_addDocument = iconButton();
    m_outline = iconButton();
    m_save = iconButton();
    m_export = iconButton();
    m_print = iconButton();
    m_printMenu = new QMenu(this);
    // The print button opens its menu on the click itself and has no triggered action; the style
    // sheet hides the menu arrow.
    m_print->setPopupMode(QToolButton::InstantPopup);
    m_print->setMenu(m_printMenu);
    m_print->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    m_stage = new QPushButton(this);
    m_stage->setIconSize(QSize(20, 20));
    m_stage->setMinimumHeight(40);
    m_stageIcon = iconButton();
    m_overflow = iconButton();
    m_preflight = iconButton();
    m_zoom = new ZoomLevelButton(this);
    m_zoom->setFixedHeight(40);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(4);
    layout->addWidget(m_home);
    layout->addSpacing(6);
    layout->addWidget(m_title, 1);
    // The title and the spacer share stretch 1, and setWindowMetrics shows exactly one of them, so
    // the buttons stay pushed to the right whether or not the title fits.
    layout->addWidget(m_titleSpacer, 1);
    layout->addWidget(m_busy);
    for (QWidget* w : std::initializer_list<QWidget*>{m_undo, m_redo, m_documents, m_addDocument, m_outline,
                                                      m_save, m_export, m_print})
        layout->addWidget(w);
    layout->addSpacing(6);
    layout->addWidget(m_zoom);
    layout->addWidget(m_preflight);
    layout->addWidget(m_stage);
    layout->addWidget(m_stageIcon);
    layout->addWidget(m_overflow);

    connect(m_home, &QToolButton::clicked, this, &EditorToolbar::homeRequested);
    connect(m_title, &MapTitleField::renameRequested, this, &EditorToolbar::renameRequested);
    connect(m_documents, &QToolButton::clicked, this, &EditorToolbar::toggleDocumentsRequested);
    connect(m_addDocument, &QToolButton::clicked, this, &EditorToolbar::addDocumentRequested);
    connect(m_outline, &QToolButton::clicked, this, &EditorToolbar::toggleOutlineRequested);
    connect(m_export, &QToolButton::clicked, this, &EditorToolbar::exportRequested);
    connect(m_preflight, &QToolButton::clicked, this, &EditorToolbar::preflightRequested);
    // The overflow menu is rebuilt on every click, so it reflects the current width.
    // Delete-on-close removes each one after use, and it opens under the button's bottom-left
    // corner.
    connect(m_overflow, &QToolButton::clicked, this, [this] {
        QMenu* menu = buildOverflowMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_overflow->mapToGlobal(QPoint(0, m_overflow->height())));
    });
    // Applies the defaults of 1200 by 800. At 1200 every width threshold is met, so all buttons
    // and the title show and the overflow button is hidden.
    setWindowMetrics(m_width, m_shorterSide);
}

// Each action here must be non-null, because nameAfter and follow read from it. The null checks in
// buildOverflowMenu only matter before this call.
void EditorToolbar::setCommands(QAction* undo, QAction* redo, QAction* save, QAction* stage) {
    m_undoCommand = undo;
    m_redoCommand = redo;
    m_saveCommand = save;
    for (const auto& [button, command] : {std::pair{m_undo, undo}, std::pair{m_redo, redo},
                                          std::pair{m_save, save}, std::pair{m_stageIcon, stage}}) {
        // As default action, the tool button mirrors the command's icon, text and enabled state
        // and triggers it when clicked.
        button->setDefaultAction(command);
        nameAfter(button, command);
    }
    // A labelled push button has no default action: it shows and triggers the command by hand.
    auto follow = [this, stage] {
        m_stage->setText(stage->text());
        m_stage->setIcon(stage->icon());
        m_stage->setEnabled(stage->isEnabled());
    };
    follow();
    nameAfter(m_stage, stage);
    // The button is the connection's context, so the link ends when the button is destroyed.
    connect(stage, &QAction::changed, m_stage, follow);
    connect(m_stage, &QPushButton::clicked, stage, &QAction::trigger);
}

void EditorToolbar::nameAfter(QAbstractButton* button, QAction* command) {
    // The name is set now and again on every change of the command, so a renamed command, such as
    // an undo text naming the step, keeps the button's accessible name current.
    auto name = [button, command] { button->setAccessibleName(command->text()); };
    name();
    connect(command, &QAction::changed, button, name);
}

// Flat until hovered, fixed at 40 by 40 with 22-pixel icons, and parented to the toolbar. The
// caller places it in the layout.
QToolButton* EditorToolbar::iconButton() {
    auto* button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(40, 40);
    return button;
}

void EditorToolbar::setLook(const AppLocalizations& l10n, const ColorScheme& scheme) {
    // Kept as a pointer: refreshTips, fillPrintMenu and buildOverflowMenu read these texts later,
    // so they must outlive the toolbar or the next setLook.
    m_l10n = &l10n;
    m_scheme = scheme;
    const QColor ink = scheme.onSurface;
    m_home->setIcon(glyphIcon(Glyph::back, ink));
    m_addDocument->setIcon(glyphIcon(Glyph::paperClip, ink));
    m_export->setIcon(glyphIcon(Glyph::share, ink));
    m_print->setIcon(glyphIcon(Glyph::printer, ink));
    m_overflow->setIcon(glyphIcon(Glyph::moreVertical, ink));
    m_preflight->setIcon(glyphPixmapIcon(Glyph::preflight, ink));
    m_zoom->setLocalizations(l10n);
    // As tall as the icon buttons beside it (the application's buttons are shorter), with the
    // focus ring of every filled control.
    const QString filled = QStringLiteral("background: %1; color: %2; border: none; border-radius: 20px;"
                                          " padding: 0 16px; min-height: 40px; max-height: 40px;")
                               .arg(scheme.primary.name(), scheme.onPrimary.name());
    const QString ring = AppTheme::focusRing(scheme).name();
    // On focus the 3-pixel border takes 3 pixels from the 16-pixel padding, so the label does not
    // shift.
    m_stage->setStyleSheet(QStringLiteral("QPushButton { %1 font-weight: 600; }"
                                          "QPushButton:focus { border: 3px solid %2; padding: 0 13px; }")
                               .arg(filled, ring));
    m_stageIcon->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border: none; border-radius: 20px; }"
                       "QToolButton:focus { border: 3px solid %2; }")
            .arg(scheme.primary.name(), ring));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, scheme.surface);
    palette.setColor(QPalette::Base, scheme.surface);
    palette.setColor(QPalette::Text, scheme.onSurface);
    palette.setColor(QPalette::WindowText, scheme.onSurface);
    palette.setColor(QPalette::PlaceholderText, scheme.onSurfaceVariant);
    setPalette(palette);
    m_title->setPalette(palette);
    m_title->setPlaceholderText(l10n.editorMapTitleHint());
    m_title->setAccessibleName(l10n.editorMapTitleHint());
    // Clearing first makes a new language or scheme replace the entries instead of adding a second
    // set; actions the menu owns are deleted by clear.
    m_printMenu->clear();
    fillPrintMenu(m_printMenu);
    m_printMenu->setAccessibleName(l10n.editorPrintMenu());
    // Runs after m_l10n is set, since refreshTips does nothing without it.
    refreshTips();
}

void EditorToolbar::fillPrintMenu(QMenu* menu) {
    // Adds one row per choice in menu order, each emitting printActionRequested with its own
    // value. This serves both the print menu and the overflow menu, and both callers ensure m_l10n
    // is set.
    for (EditorPrintAction action : allPrintActions()) {
        const QString label = printActionLabel(action, *m_l10n);
        QAction* item = menu->addAction(glyphIcon(printActionIcon(action), m_scheme.onSurface), label);
        item->setToolTip(label);
        connect(item, &QAction::triggered, this, [this, action] { Q_EMIT printActionRequested(action); });
    }
}

void EditorToolbar::refreshTips() {
    // Before the first setLook there are no texts to show.
    if (!m_l10n)
        return;
    const AppLocalizations& t = *m_l10n;
    auto tip = [](QAbstractButton* button, const QString& text) {
        button->setToolTip(text);
        button->setAccessibleName(text);
    };
    tip(m_home, t.editorHome());
    // The tip names what a click will do: "hide" while the panel is shown. The filled icon below
    // marks the shown state.
    tip(m_documents, m_showDocuments ? t.editorHideDocuments() : t.editorShowDocuments());
    tip(m_addDocument, t.editorAddDocument());
    tip(m_outline, m_showOutline ? t.editorHideOutline() : t.editorShowOutline());
    tip(m_export, t.editorExport());
    tip(m_print, t.editorPrintMenu());
    tip(m_overflow, t.editorMoreActions());
    tip(m_preflight, t.editorPreflightCheck());
    m_busy->setAccessibleName(t.editorExportRunning());
    m_busy->setToolTip(t.editorExportRunning());
    const QColor ink = m_scheme.onSurface;
    m_documents->setIcon(glyphIcon(m_showDocuments ? Glyph::folderFilled : Glyph::folder, ink));
    m_outline->setIcon(glyphIcon(m_showOutline ? Glyph::sidebarFilled : Glyph::sidebar, ink));
}

void EditorToolbar::setState(const QString& title, bool showOutline, bool showDocuments) {
    m_title->followTitle(title);
    m_showOutline = showOutline;
    m_showDocuments = showDocuments;
    refreshTips();
}

// For example, at width 900: undo and redo (760) and the add-document button (860) show, save
// (980) and print (1120) hide, and the labelled stage button (720) shows. The overflow button
// appears and its menu holds save and the print choices. The title depends only on the shorter
// side reaching 600.
void EditorToolbar::setWindowMetrics(int width, int shorterSide) {
    m_width = width;
    m_shorterSide = shorterSide;
    const bool title = shorterSide >= kTitleMinShortSide;
    m_title->setVisible(title);
    m_titleSpacer->setVisible(!title);
    m_undo->setVisible(width >= kUndoRedoMin);
    m_redo->setVisible(width >= kUndoRedoMin);
    m_addDocument->setVisible(width >= kAddDocumentMin);
    m_save->setVisible(width >= kSaveMin);
    m_print->setVisible(width >= kPrintMin);
    m_stage->setVisible(width >= kStageLabelMin);
    // The labelled and icon-only stage buttons swap at the same threshold, so exactly one of them
    // shows.
    m_stageIcon->setVisible(width < kStageLabelMin);
    // Print has the highest threshold, so any hidden optional button implies a width under
    // kPrintMin, which shows the overflow button.
    m_overflow->setVisible(width < kPrintMin);
}

void EditorToolbar::setBusy(bool busy) {
    m_busy->setVisible(busy);
}

QMenu* EditorToolbar::buildOverflowMenu(QWidget* parent) {
    // Parented to the caller's widget, which owns it. Before setLook the menu stays empty.
    auto* menu = new QMenu(parent);
    if (!m_l10n)
        return menu;
    const AppLocalizations& t = *m_l10n;
    menu->setAccessibleName(t.editorMoreActions());
    // The commands themselves: their icons, texts and enabled states.
    auto add = [menu](QAction* command) {
        if (command)
            menu->addAction(command);
    };
    // The tests repeat the thresholds of setWindowMetrics on the stored width, so the menu holds
    // exactly the entries whose buttons are hidden.
    if (m_width < kUndoRedoMin) {
        add(m_undoCommand);
        add(m_redoCommand);
    }
    if (m_width < kAddDocumentMin) {
        // The add-document button has no QAction, so each menu builds its own entry that emits the
        // same signal.
        QAction* action =
            menu->addAction(glyphIcon(Glyph::paperClip, m_scheme.onSurface), t.editorAddDocument());
        action->setToolTip(t.editorAddDocument());
        connect(action, &QAction::triggered, this, &EditorToolbar::addDocumentRequested);
    }
    if (m_width < kSaveMin)
        add(m_saveCommand);
    if (m_width < kPrintMin)
        fillPrintMenu(menu);
    return menu;
}

void EditorToolbar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The toolbar fills its surface and draws a 1-pixel separator along its bottom edge.
    painter.fillRect(rect(), m_scheme.surface);
    painter.fillRect(QRect(0, height() - 1, width(), 1), m_scheme.outlineVariant);
}
