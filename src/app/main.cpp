#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget root;
    root.setWindowTitle(QStringLiteral("Quillory"));
    root.resize(600, 800);
    root.show();
    return app.exec();
}
