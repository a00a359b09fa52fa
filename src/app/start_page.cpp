#include "app/start_page.h"

#include "app/opened_map_importer.h"
#include "l10n/app_localizations.h"
#include "state/zarn_map_controller.h"
#include "widgets/app_window_title.h"
#include "widgets/ui_context.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Until the home screen and the editor are in place: opens the most recently changed map (or a
// new one when the library is empty) and shows its title.
class PlainStartPage : public QWidget {
public:
    PlainStartPage(UiContext& context, OpenedMapImporter& importer) : m_context(context) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(32, 32, 32, 32);
        layout->addStretch();
        m_title = new QLabel(this);
        m_hint = new QLabel(this);
        for (QLabel* label : {m_title, m_hint}) {
            label->setAlignment(Qt::AlignCenter);
            label->setWordWrap(true);
            label->setTextFormat(Qt::PlainText);
            layout->addWidget(label);
        }
        QFont headline = m_title->font();
        headline.setPointSizeF(headline.pointSizeF() * 1.6);
        m_title->setFont(headline);
        layout->addStretch();

        ZarnMapController& controller = context.controller();
        connect(&controller, &ZarnMapController::changed, this, [this] { refresh(); });
        connect(&context, &UiContext::languageChanged, this, [this] { refresh(); });
        connect(&context, &UiContext::schemeChanged, this, [this] { restyle(); });
        connect(&importer, &OpenedMapImporter::mapOpened, this, [this] { m_openedOne = true; });
        // Files that all failed to import leave the most recent map to open.
        connect(&importer, &OpenedMapImporter::idle, this, [this] { refresh(); });
        m_importer = &importer;
        restyle();
        refresh();
    }

    AppWindowTitle* titled = nullptr;

private:
    void refresh() {
        ZarnMapController& controller = m_context.controller();
        const AppLocalizations& l10n = m_context.l10n();
        if (controller.isLoading()) {
            m_title->setText(l10n.libraryWindowLoading());
            m_hint->clear();
            if (titled)
                titled->setTitle(l10n.shellHomeTitle());
            return;
        }
        if (!m_openedOne && m_importer->pendingCount() == 0)
            openMostRecent();
        const std::optional<ZarnMap> map = controller.selectedMap();
        const QString title = map ? map->title() : QString();
        m_title->setText(title);
        m_hint->setText(map ? l10n.shellStartHint() : QString());
        if (titled)
            titled->setTitle(map ? l10n.shellMapWindowTitle(title) : l10n.shellHomeTitle());
    }

    void openMostRecent() {
        m_openedOne = true;
        ZarnMapController& controller = m_context.controller();
        const QList<ZarnMap> maps = controller.maps();
        if (maps.isEmpty()) {
            controller.createNewMap();
            return;
        }
        const auto latest =
            std::max_element(maps.begin(), maps.end(), [](const ZarnMap& a, const ZarnMap& b) {
                return a.updatedAt() < b.updatedAt();
            });
        controller.openMap(latest->id());
    }

    void restyle() {
        QPalette hint = m_hint->palette();
        hint.setColor(QPalette::WindowText, m_context.scheme().onSurfaceVariant);
        m_hint->setPalette(hint);
    }

    UiContext& m_context;
    QPointer<OpenedMapImporter> m_importer;
    QLabel* m_title;
    QLabel* m_hint;
    bool m_openedOne = false;
};

} // namespace

QWidget* createStartPage(UiContext& context, OpenedMapImporter& importer) {
    auto* page = new PlainStartPage(context, importer);
    auto* titled = new AppWindowTitle(context.l10n().shellHomeTitle(), page);
    page->titled = titled;
    return titled;
}
