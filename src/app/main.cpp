// The window program: no arguments, one main window, run until it is closed.
#include "app/app.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);

    auto* root = new QWidget;  // destroyed by App::_on_quit
    new quillory::ui::App(root);
    root->show();
    return application.exec();
}
