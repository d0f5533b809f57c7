// The help window and the program-wide entry that opens it at a topic.
#include "widgets/HelpWindow.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// The guide's pages (docs/guide) live in the resources under ":/help", one page per topic.
QString TopicPage(const QString& topic)
{
    const QString page = QStringLiteral(":/help/%1.html").arg(topic);
    return QFile::exists(page) ? page : QStringLiteral(":/help/%1.html").arg(HelpContentsTopic);
}

} // namespace

TfrmHelp::TfrmHelp(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , Pages(new QTextBrowser(this))
{
    // The pages are compiled into this static library; nothing else references them, so the
    // linker keeps them only when asked to.
    Q_INIT_RESOURCE(HelpPages);
    setWindowTitle("Tarnwick Help");
    resize(720, 560);
    Pages->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Pages);
    // The page's own <title> names the window, so the user sees which topic is open.
    connect(Pages, &QTextBrowser::sourceChanged, this,
            [this] { setWindowTitle(Pages->documentTitle() + " - Tarnwick Help"); });
}

void TfrmHelp::ShowTopic(const QString& topic)
{
    Pages->setSource(QUrl("qrc" + TopicPage(topic)));
}

TfrmHelp* ShowHelpTopic(const QString& topic)
{
    // One window for the whole program, parented to no form so that it outlives modal dialogs
    // whose Help button opened it.
    static QPointer<TfrmHelp> window;
    if (!window) {
        window = new TfrmHelp;
        window->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window.data(), &QObject::deleteLater);
    }
    // A modal dialog (Options, Import Scripts) blocks every window but its own: the help opened
    // from it becomes its window for that time, so that it shows above the dialog and takes
    // keys, and goes back to being a window of its own when the dialog ends.
    if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        modal && window->parentWidget() != modal) {
        window->setParent(modal, Qt::Window);
        QObject::connect(
            modal, &QDialog::finished, window.data(),
            [help = window.data()] {
                help->setParent(nullptr, Qt::Window);
                help->show();
            },
            Qt::SingleShotConnection);
    }
    window->ShowTopic(topic);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}
