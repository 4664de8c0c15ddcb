#pragma once
// A value shared between a panel and its widgets. Every write, also of an unchanged
// value, notifies the observers; an observer goes away with its context object.
// Written by hand because Qt's properties need a QObject per value and skip the
// notification when the value does not change, which the panels rely on.

#include <QObject>
#include <QString>
#include <utility>

namespace quillory::ui {

class BoundSignal : public QObject {
    Q_OBJECT
signals:
    void changed();
};

template <class T>
class Bound {
public:
    explicit Bound(T initial = T{}) : value_(std::move(initial)) {}
    Bound(const Bound&) = delete;
    Bound& operator=(const Bound&) = delete;

    const T& get() const { return value_; }
    void set(T v) {
        value_ = std::move(v);
        emit signal_.changed();
    }

    // fn runs after every write while context lives.
    template <class Fn>
    QMetaObject::Connection observe(const QObject* context, Fn fn) {
        return QObject::connect(&signal_, &BoundSignal::changed, context, std::move(fn));
    }

private:
    T value_;
    BoundSignal signal_;
};

using BoundText = Bound<QString>;
using BoundInt = Bound<int>;
using BoundBool = Bound<bool>;

}  // namespace quillory::ui
