// The window program: no arguments, one main window, run until it is closed.
#include "app/app.h"
#include "core/ai/ai_clients.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Before any window: the packaged certificates and the shared TLS configuration.
    quillory::setup_tls();

    auto* root = new QWidget;  // destroyed by App::_on_quit
    new quillory::ui::App(root);
    root->show();
    return application.exec();
}
