/*
 * Builds the application's look from one ColorScheme: a palette for widget roles, a style sheet
 * assembled from fixed sections whose "@name" placeholders become scheme colours and icon paths,
 * and smaller sheets for dialogs and stage screens. apply switches to the Fusion style when needed
 * and installs the palette and the sheet. screenStyleSheet appends its own rules after the full
 * sheet, so for equal selectors they take precedence.
 */
#include "widgets/theme/app_theme.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace {

// HexRgb writes "#rrggbb" without alpha, which is why the hover, pressed and disabled layers are
// blended into solid colours rather than made translucent.
QString css(const QColor& color) {
    return color.name(QColor::HexRgb);
}

// Text and icons of disabled controls: the content colour at 38 % over the background.
QColor disabled(const ColorScheme& s, const QColor& content, const QColor& background) {
    // In a dark scheme the content share rises to 45 %; a light scheme uses 38 %.
    return ColorScheme::blend(background, content, s.dark ? 0.45 : 0.38);
}

// The style sheet, one section per kind of control; "@name" stands for a colour of the scheme.
// Tooltips and menus.
constexpr char kTipsAndMenus[] = R"(
QToolTip { color: @onInverseSurface; background-color: @inverseSurface; border: none; padding: 4px 8px; border-radius: 4px; }
QMenu { background-color: @surfaceContainer; color: @onSurface; border: 1px solid @outlineVariant; border-radius: 6px; padding: 4px 0px; }
QMenu::item { padding: 6px 28px 6px 12px; background-color: transparent; }
QMenu::item:selected { background-color: @menuHover; }
QMenu::item:disabled { color: @disabledText; }
QMenu::separator { height: 1px; background-color: @outlineVariant; margin: 4px 0px; }
QMenu::indicator { width: 16px; height: 16px; padding-left: 6px; }
)";

// Push buttons: outlined by default, filled, destructive, tonal and text roles.
constexpr char kPushButtons[] = R"(
QPushButton { color: @primary; background-color: transparent; border: 1px solid @outline; border-radius: 18px; padding: 7px 18px; min-height: 22px; }
QPushButton:hover { background-color: @hover; }
QPushButton:pressed { background-color: @pressed; }
QPushButton:focus { border: 2px solid @primary; padding: 6px 17px; }
QPushButton:disabled { color: @disabledText; border-color: @disabledFill; }
QPushButton[zarnRole="filled"] { color: @onPrimary; background-color: @primary; border: none; padding: 8px 19px; font-weight: 600; }
QPushButton[zarnRole="filled"]:hover { background-color: @primaryHover; }
QPushButton[zarnRole="destructive"] { color: @onError; background-color: @error; border: none; padding: 8px 19px; font-weight: 600; }
QPushButton[zarnRole="destructive"]:hover { background-color: @errorHover; }
QPushButton[zarnRole="tonal"] { color: @onSecondaryContainer; background-color: @secondaryContainer; border: none; padding: 8px 19px; }
QPushButton[zarnRole="tonal"]:hover { background-color: @tonalHover; }
QPushButton[zarnRole="filled"]:focus, QPushButton[zarnRole="destructive"]:focus, QPushButton[zarnRole="tonal"]:focus { border: 3px solid @focusRing; padding: 5px 16px; }
QPushButton[zarnRole="text"] { border: none; padding: 8px 12px; }
QPushButton[zarnRole="text"]:focus { border: 2px solid @primary; padding: 6px 10px; }
QPushButton[zarnRole="filled"]:disabled, QPushButton[zarnRole="destructive"]:disabled, QPushButton[zarnRole="tonal"]:disabled { color: @disabledText; background-color: @disabledFill; }
)";

// Tool buttons: quiet icons, and the filled role.
constexpr char kToolButtons[] = R"(
QToolButton { color: @onSurfaceVariant; background-color: transparent; border: none; border-radius: 8px; padding: 6px; }
QToolButton:hover { background-color: @hover; }
QToolButton:pressed { background-color: @pressed; }
QToolButton:checked { color: @onSecondaryContainer; background-color: @secondaryContainer; }
QToolButton:focus { border: 2px solid @primary; padding: 4px; }
QToolButton:disabled { color: @disabledText; }
QToolButton[zarnRole="filled"] { color: @onPrimary; background-color: @primary; font-weight: 600; }
QToolButton[zarnRole="filled"]:hover { background-color: @primaryHover; }
QToolButton[zarnRole="filled"]:focus { border: 3px solid @focusRing; padding: 3px; }
)";

// Check boxes.
constexpr char kCheckBoxes[] = R"(
QCheckBox { color: @onSurface; spacing: 8px; }
QCheckBox::indicator { width: 16px; height: 16px; border: 2px solid @onSurfaceVariant; border-radius: 4px; background-color: transparent; }
QCheckBox::indicator:hover { border-color: @onSurface; background-color: @hover; }
QCheckBox::indicator:checked { border-color: @primary; background-color: @primary; image: url(@check); }
QCheckBox::indicator:disabled { border-color: @disabledText; }
QCheckBox:focus { outline: none; }
QCheckBox::indicator:focus { border-color: @primary; }
)";

// Text fields, spin boxes and combo boxes.
constexpr char kTextFields[] = R"(
QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QComboBox {
    color: @onSurface; background-color: @field; border: 1px solid @outline; border-radius: 6px;
    selection-background-color: @primary; selection-color: @onPrimary; }
QLineEdit, QSpinBox, QDoubleSpinBox, QComboBox { padding: 5px 8px; min-height: 20px; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus, QComboBox:focus { border: 2px solid @primary; }
QLineEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus, QComboBox:focus { padding: 4px 7px; }
QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled, QSpinBox:disabled, QComboBox:disabled { color: @disabledText; border-color: @disabledFill; }
QComboBox::drop-down { border: none; width: 28px; }
QComboBox::down-arrow { image: url(@chevron); width: 12px; height: 12px; }
QComboBox QAbstractItemView { background-color: @surfaceContainer; color: @onSurface; border: 1px solid @outlineVariant; selection-background-color: @secondaryContainer; selection-color: @onSecondaryContainer; outline: none; }
)";

// Scroll bars: a thin handle, no arrows.
constexpr char kScrollBars[] = R"(
QScrollBar:vertical { background: transparent; width: 12px; margin: 0px; }
QScrollBar:horizontal { background: transparent; height: 12px; margin: 0px; }
QScrollBar::handle { background-color: @outlineVariant; border-radius: 4px; border: 2px solid transparent; background-clip: padding; }
QScrollBar::handle:vertical { min-height: 32px; }
QScrollBar::handle:horizontal { min-width: 32px; }
QScrollBar::handle:hover, QScrollBar::handle:pressed { background-color: @onSurfaceVariant; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
)";

// Progress bars.
constexpr char kProgressBars[] = R"(
QProgressBar { color: @onSurface; background-color: @surfaceContainerHighest; border: none; border-radius: 4px; text-align: center; min-height: 8px; }
QProgressBar::chunk { background-color: @primary; border-radius: 4px; }
)";

// The sections' icons for the theme.
QString withIcons(QString sheet, const ColorScheme& s) {
    // The dark or light variant of each icon resource is picked by s.dark. replace changes every
    // occurrence in the sheet.
    sheet.replace(QLatin1String("@check"), s.dark ? QLatin1String(":/icons/check-dark.svg")
                                                  : QLatin1String(":/icons/check-light.svg"));
    sheet.replace(QLatin1String("@chevron"), s.dark ? QLatin1String(":/icons/chevron-down-dark.svg")
                                                    : QLatin1String(":/icons/chevron-down-light.svg"));
    return sheet;
}

// The sections' "@name" colours for the scheme.
QString withColours(QString sheet, const ColorScheme& s) {
    // State layers: the content colour over the container at 8 % (hover) and 12 % (pressed).
    const QColor hover = ColorScheme::blend(s.surface, s.onSurface, 0.08);
    // The pressed layer shares its formula with disabledFill below: onSurface at 12 % over
    // surface.
    const QColor pressed = ColorScheme::blend(s.surface, s.onSurface, 0.12);
    // Menu rows sit on surfaceContainer rather than surface, so their hover layer is blended over
    // that container.
    const QColor menuHover = ColorScheme::blend(s.surfaceContainer, s.onSurface, 0.08);
    // The same choice as QPalette::Base in palette(), so fields drawn from the sheet and from the
    // palette get the same colour.
    const QColor field = s.dark ? s.surfaceContainerHigh : s.surfaceContainerLowest;
    const QColor disabledText = disabled(s, s.onSurface, s.surface);
    const QColor disabledFill = ColorScheme::blend(s.surface, s.onSurface, 0.12);

    const std::initializer_list<std::pair<const char*, QColor>> values = {
        // Longer names first so that "@primaryHover" is not read as "@primary" + "Hover".
        {"@onInverseSurface", s.onInverseSurface},
        {"@inverseSurface", s.inverseSurface},
        {"@surfaceContainerHighest", s.surfaceContainerHighest},
        {"@surfaceContainer", s.surfaceContainer},
        {"@onSecondaryContainer", s.onSecondaryContainer},
        {"@secondaryContainer", s.secondaryContainer},
        {"@primaryContainer", s.primaryContainer},
        {"@primaryHover", ColorScheme::blend(s.primary, s.onPrimary, 0.08)},
        {"@tonalHover", ColorScheme::blend(s.secondaryContainer, s.onSecondaryContainer, 0.08)},
        {"@errorHover", ColorScheme::blend(s.error, s.onError, 0.08)},
        {"@focusRing", AppTheme::focusRing(s)},
        {"@onError", s.onError},
        {"@error", s.error},
        {"@onPrimary", s.onPrimary},
        {"@primary", s.primary},
        {"@onSurfaceVariant", s.onSurfaceVariant},
        {"@onSurface", s.onSurface},
        {"@outlineVariant", s.outlineVariant},
        {"@outline", s.outline},
        {"@menuHover", menuHover},
        {"@hover", hover},
        {"@pressed", pressed},
        {"@field", field},
        {"@disabledText", disabledText},
        {"@disabledFill", disabledFill},
    };
    // Names are replaced in list order. If "@surfaceContainer" came before
    // "@surfaceContainerHighest", the longer name would turn into the surfaceContainer colour
    // followed by the leftover text "Highest".
    for (const auto& [name, color] : values)
        sheet.replace(QLatin1String(name), css(color));
    return sheet;
}

} // namespace

namespace AppTheme {

// Used as @focusRing on filled, destructive and tonal push buttons and on filled tool buttons.
QColor focusRing(const ColorScheme& s) {
    // Around a filled control the ring must stand out from the fill and from what lies around it:
    // the text colour does both in either theme.
    return s.onSurface;
}

// dialogTitle and choiceHelp are object names that a dialog gives its labels to pick up the title
// size and the quieter help colour. The colours are written as "#rrggbb".
QString dialogStyleSheet(const ColorScheme& s) {
    // Buttons keep the application's look; a dialog only sets its surface, title and fields.
    return QStringLiteral("QDialog { background: %1; color: %2; }"
                          "QLabel { color: %2; }"
                          "QLabel#dialogTitle { font-size: 13pt; font-weight: 600; }"
                          "QLabel#choiceHelp { color: %3; }")
        .arg(s.surfaceContainerHigh.name(), s.onSurface.name(), s.onSurfaceVariant.name());
}

// Every role is first set for all colour groups, and the Inactive and Disabled overrides come
// after. Done the other way round, setting QPalette::All would overwrite those group-specific
// colours.
QPalette palette(const ColorScheme& s) {
    QPalette p;
    const QColor field = s.dark ? s.surfaceContainerHigh : s.surfaceContainerLowest;
    auto setAll = [&p](QPalette::ColorRole role, const QColor& color) {
        p.setColor(QPalette::All, role, color);
    };
    setAll(QPalette::Window, s.surface);
    setAll(QPalette::WindowText, s.onSurface);
    setAll(QPalette::Base, field);
    setAll(QPalette::AlternateBase, s.surfaceContainerLow);
    setAll(QPalette::Text, s.onSurface);
    setAll(QPalette::PlaceholderText, s.onSurfaceVariant);
    setAll(QPalette::Button, s.surfaceContainerHigh);
    setAll(QPalette::ButtonText, s.onSurface);
    setAll(QPalette::BrightText, s.error);
    setAll(QPalette::ToolTipBase, s.inverseSurface);
    setAll(QPalette::ToolTipText, s.onInverseSurface);
    setAll(QPalette::Highlight, s.primary);
    setAll(QPalette::HighlightedText, s.onPrimary);
    setAll(QPalette::Link, s.primary);
    setAll(QPalette::LinkVisited, s.tertiary);
    // Bevels of the style: light above, dark below, in both themes.
    setAll(QPalette::Light, s.dark ? s.surfaceContainerHighest : s.surfaceContainerLowest);
    setAll(QPalette::Midlight, s.surfaceContainerHigh);
    setAll(QPalette::Mid, s.outlineVariant);
    setAll(QPalette::Dark, s.outline);
    setAll(QPalette::Shadow, s.shadow);
    // Selections stay visible but quieter in a window without focus.
    p.setColor(QPalette::Inactive, QPalette::Highlight, s.secondaryContainer);
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, s.onSecondaryContainer);
    // This is the same blend as the sheet's @disabledText, so disabled text matches whether the
    // palette or the sheet draws it.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled(s, s.onSurface, s.surface));
    p.setColor(QPalette::Disabled, QPalette::Base, s.surface);
    p.setColor(QPalette::Disabled, QPalette::Button, ColorScheme::blend(s.surface, s.onSurface, 0.12));
    p.setColor(QPalette::Disabled, QPalette::Highlight, ColorScheme::blend(s.surface, s.onSurface, 0.12));
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, disabled(s, s.onSurface, s.surface));
    return p;
}

// base is taken by value. Each listed role is set in every colour group, and roles not listed,
// such as the tooltip colours, keep base's values.
QPalette screenPalette(QPalette base, const ColorScheme& scheme, const QColor& window) {
    base.setColor(QPalette::Window, window);
    base.setColor(QPalette::WindowText, scheme.onSurface);
    base.setColor(QPalette::Base, scheme.surface);
    base.setColor(QPalette::Text, scheme.onSurface);
    base.setColor(QPalette::Button, scheme.surfaceContainer);
    base.setColor(QPalette::ButtonText, scheme.onSurface);
    base.setColor(QPalette::Highlight, scheme.primary);
    base.setColor(QPalette::HighlightedText, scheme.onPrimary);
    return base;
}

// Labels, item views and text browsers get onSurface text on the low container with no frame.
// These rules come after styleSheet(s), so they win over its rules with equal selectors.
QString screenStyleSheet(const ColorScheme& s) {
    return styleSheet(s) +
           QStringLiteral("QLabel { color: %1; }"
                          "QAbstractItemView, QTextBrowser { color: %1; background-color: %2; border: none;"
                          " selection-color: %3; selection-background-color: %4; outline: none; }")
               .arg(css(s.onSurface), css(s.surfaceContainerLow), css(s.onSecondaryContainer),
                    css(s.secondaryContainer));
}

// The sections are joined in a fixed order, then the icon placeholders are replaced, then the
// colours. For example, every "@primary" in the button sections becomes scheme.primary as
// "#rrggbb".
QString styleSheet(const ColorScheme& s) {
    QString sheet;
    for (const char* section :
         {kTipsAndMenus, kPushButtons, kToolButtons, kCheckBoxes, kTextFields, kScrollBars, kProgressBars})
        sheet += QLatin1String(section);
    return withColours(withIcons(std::move(sheet), s), s);
}

// Does nothing when there is no QApplication instance. The style is recreated only if the current
// one is not Fusion, so applying a theme again keeps the existing style. If QStyleFactory returns
// null, the current style stays.
void apply(const ColorScheme& scheme) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    // Fusion draws from the palette alone, so both themes look the same on every desktop.
    if (QString::compare(app->style()->name(), QLatin1String("fusion"), Qt::CaseInsensitive) != 0) {
        if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(fusion);
    }
    QApplication::setPalette(palette(scheme));
    app->setStyleSheet(styleSheet(scheme));
}

} // namespace AppTheme
