#pragma once
// Shared helpers of the list widget tests: a real double click, and a list that records the
// addresses it opens and the messages it shows.

#include "support/recording_messages.h"

#include <QtTest>

#include <string>
#include <utility>
#include <vector>

namespace bidmoor::test {

// Press, double click and release, as a user's double click arrives.
inline void DoubleClick(QWidget* viewport, const QPoint& pos) {
    QTest::mouseClick(viewport, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, pos);
}

template <typename List> struct ListFixture {
    template <typename... Args>
    explicit ListFixture(int width, Args&&... args) : list(std::forward<Args>(args)...) {
        list.resize(width, 400);
        list.SetMessages(&messages);
        list.SetOpen([this](const std::string& address) { opened.push_back(address); });
    }
    bool Show() {
        list.show();
        return QTest::qWaitForWindowExposed(&list);
    }
    QPoint RowCentre(int row) const {
        return list.visualRect(list.model()->index(row, 0)).center();
    }

    RecordingMessages messages;
    std::vector<std::string> opened;
    List list;
};

} // namespace bidmoor::test
