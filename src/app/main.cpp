// The window program: one main window, run until it is closed; `quillory PATH.nml` loads
// that history at start.
#include "app/app.h"
#include "app/first_paint_report.h"
#include "app/panels/input_path.h"
#include "core/ai/ai_clients.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Before any window: the packaged certificates, while this is the only thread that
    // touches the environment. TLS itself is loaded by the first AI request.
    quillory::use_shipped_certificates(QCoreApplication::applicationDirPath());

    auto* root = new QWidget;  // destroyed by App::_on_quit
    auto* app = new quillory::ui::App(root);
    if (const QString path = quillory::ui::history_argument(QCoreApplication::arguments()); !path.isEmpty())
        app->_set_nml(path);
    // bench/startup/measure.sh: the time to the first paint, then the program ends.
    if (qEnvironmentVariable("QUILLORY_REPORT_FIRST_PAINT") == QLatin1String("1"))
        root->installEventFilter(new quillory::ui::FirstPaintReport(root));
    root->show();
    const int status = application.exec();
    // A job still running is abandoned with the window: end at once, before static objects
    // that its thread may still use are destroyed.
    std::fflush(stdout);
    std::quick_exit(status);
}
