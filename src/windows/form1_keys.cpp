// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/form1_keys.h"

#include <vector>

#include "platform/system/directory_reader.h"
#include "windows/form1.h"
#include "windows/kinds.h"

namespace lumiver {

namespace {

using LabelOf = Label Form1::*;

// The labels that start a kind's selected file, before its copy and delete
// in the kind's menu.
struct KindStarts {
    Kind kind;
    LabelOf starts[2];
};
constexpr KindStarts kStarts[] = {
    {Kind::Level, {&Form1::Label1, &Form1::Label4}},
    {Kind::Music, {&Form1::Label2, nullptr}},
    {Kind::Tileset, {nullptr, nullptr}},
};

// Runs the label's Click as it stands when the key comes.
Handler clickOf(Label& label) {
    return [&label] {
        if (label.Click)
            label.Click();
    };
}

std::vector<MenuEntry> kindMenu(Form1& form, const KindStarts& starts) {
    const KindGroup& group = kindGroup(starts.kind);
    std::vector<MenuEntry> entries;
    for (const LabelOf start : starts.starts) {
        if (start)
            entries.push_back({(form.*start).caption(), clickOf(form.*start)});
    }
    for (const LabelOf action : {group.copyLabel, group.deleteLabel})
        entries.push_back({(form.*action).caption(), clickOf(form.*action)});
    return entries;
}

void readKindAgain(Form1& form, const KindGroup& group) {
    FileListBox& list = form.*group.list;
    const QString selected = (form.*group.name).text();
    list.refresh();
    // As a click on it would: the details shown are the file's now.
    if (!selected.isEmpty() && selectAsClicked(list, selected))
        return;
    (form.*group.name).setText(QString());
    (form.*group.size).setCaption(QString());
}

} // namespace

void readListsAgain(Form1& form) {
    form.Drive1.refresh();
    form.Dir1.refresh();
    {
        // The three lists read their one folder once between them.
        SharedFolderReading oneReading;
        for (const Kind kind : kRepointOrder)
            readKindAgain(form, kindGroup(kind));
    }
    writeCounts(form);
    form.Drive2.refresh();
    form.Dir2.refresh();
}

void wireKeys(Form1& form) {
    for (const KindStarts& starts : kStarts) {
        const KindGroup& group = kindGroup(starts.kind);
        FileListBox& list = form.*group.list;
        list.setKeyCommand(QKeySequence(Qt::Key_Delete), clickOf(form.*group.deleteLabel));
        list.setKeyMenu(kindMenu(form, starts));
    }
    form.setKeyCommand(QKeySequence(Qt::CTRL | Qt::Key_Q), clickOf(form.Label3));
    form.setKeyCommand(QKeySequence(Qt::Key_F5), [&form] { readListsAgain(form); });
}

} // namespace lumiver
