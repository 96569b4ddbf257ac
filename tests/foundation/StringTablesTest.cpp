// SPDX-License-Identifier: MIT
#include <QFile>
#include <QUrl>
#include <QXmlStreamReader>

#include <gtest/gtest.h>
#include <map>
#include <set>

#include "platform/foundation/LocalizedString.h"

namespace brimlux::foundation {
namespace {

// Keeps the translation tables in step with the keys the application looks up. The list below is
// compared with the English and German .ts files, read as XML by readTable, and is then looked up
// through the localization functions to check the texts they return. The language is a setting
// shared by the whole process, so the tests that change it set it back to English at their end. A
// key added to or dropped from the application has to change in the list and in both tables
// together.
struct KeyUse {
    // The prefix matters as well: keys that begin with "Menu." must have texts with exactly one
    // ampersand.
    const char* key;
    // Must equal the note stored in both tables to the letter, although a lookup works with any
    // note.
    const char* comment;
};

// Every key the application looks up, with the note it passes.
constexpr KeyUse kKeysInUse[] = {
    {"Filter:Lifestyle", "Collection View cell subtitle for Lifestyle"},
    {"Filter:City", "Collection View cell subtitle for City"},
    {"Filter:Nature", "Collection View cell subtitle for Nature"},
    {"Filter:Selfie", "Collection View cell subtitle for Selfie"},
    {"Filter:Yours", "Collection View cell subtitle for the person's own looks"},
    {"PhotoPickerVC.VC.Title", "Title for Select Photo ViewController"},
    {"PhotoPickerVC.AllowAccessTitle", "First screen allow access text, title"},
    {"PhotoPickerVC.AllowAccessSubtitle", "First screen allow access text, subtitle"},
    {"PhotoPickerVC.AllowAccess.AllowButton", "Allow photo library access 'allow' button title"},
    {"PhotoPickerVC.Settings.AppDescription", "Settings View"},
    {"FiltersVC.Feedback.Feedback", "Filters View Controller Feedback Form, Feedback button"},
    {"FiltersVC.Feedback.URL", "Filters View Controller Feedback Form, URL"},
    {"FiltersVC.titleLabel", "Title string on filters screen"},
    {"FiltersVC.ExportButton.Title", "Export Button Title"},
    {"FiltersVC.Hashtag.Copied", "Filters View Controller Hashtag, Copied"},
    {"FiltersVC.HoldPhoto.OriginalTitle", "Hold photo to view original title: 'Original'"},
    {"FiltersVC.IntenticyView.Cancel", "Intensity view cancel button title"},
    {"FiltersVC.IntenticyView.Done", "Intensity view done button title"},
    {"FiltersVC.intensityLabel", "Intensity label"},
    {"SettingsVC.SupportButtonTitle", "Settings View controller Support Button"},
    {"SettingsVC.Title", "Title for Settings View Controller"},
    {"SettingsVC.DoneButton", "Settings View controller button that closes the screen"},
    {"SettingsVC.Slogan", "Settings screen slogan under the title"},
    {"PhotoPickerVC.AccessPrompt.Title", "Question in the dialog that asks to read the photo library"},
    {"PhotoPickerVC.AccessPrompt.Message", "Explanation under the photo access question"},
    {"PhotoPickerVC.AccessPrompt.Allow", "Button of the photo access dialog that grants access"},
    {"PhotoPickerVC.AccessPrompt.DontAllow", "Button of the photo access dialog that refuses access"},
    {"PhotoPickerVC.EmptyLibrary", "Shown instead of the photo grid while the library folder holds no photos"},
    {"PhotoPickerVC.LibraryUnavailable",
     "Shown instead of the photo grid when the library folder cannot be read; %1 is the folder"},
    {"PhotoPickerVC.SettingsButton", "Button on the photo grid that opens the panel about the app"},
    {"PhotoPickerVC.DownloadFailed", "Short message on the photo grid when a photo could not be downloaded to open it"},
    {"PhotoPickerVC.IndexNotKept",
     "Short message on the photo grid, once, when the library's index cannot be saved where it belongs (a read-only or full "
     "disk)"},
    {"PhotoPickerVC.UnreadablePhotoCell",
     "Shown in a photo grid square whose photo cannot be opened (a damaged or incomplete file); %1 is the file name"},
    {"PhotoPickerVC.PhotoFileUnreadable",
     "Short message on the photo grid when a photo file given to the app cannot be opened; %1 is the file name, %2 the reason"},
    {"PreferencesVC.Title", "Title of the preferences window"},
    {"PreferencesVC.PhotoAccess", "Check box in the preferences that grants or withdraws photo access"},
    {"PreferencesVC.LibraryFolder", "Label in the preferences for the folder the photos are read from"},
    {"PreferencesVC.ChooseFolder", "Button in the preferences that opens a folder chooser; ends in an ellipsis"},
    {"PreferencesVC.Close", "Button that closes the preferences window"},
    {"Menu.File", "Menu bar: File menu; & marks the keyboard accelerator"},
    {"Menu.Settings", "File menu item that opens the preferences; & marks the accelerator"},
    {"Menu.Quit", "File menu item that quits the app; & marks the accelerator"},
    {"Quit.FinishingExport", "Shown while quitting waits for an export to be saved"},
    {"About.Title", "Title of the about screen (Help > About)"},
    {"FiltersVC.Export.NotSavedBecause", "Banner when an export could not be saved; %1 is the reason"},
    {"FiltersVC.Export.SavedIn", "Notice after an export; %1 is the folder it was saved in"},
    {"FiltersVC.Dust.Name", "Notice of the dust now laid over the photo; %1 is its name (D1 to D5)"},
    {"FiltersVC.Dust.None", "Notice that no dust is laid over the photo"},
    {"About.Version", "The application's version on the about screen; %1 is the number"},
    {"Menu.Help", "Menu bar: Help menu; & marks the keyboard accelerator"},
    {"Menu.About", "Help menu item that opens the panel about the app; & marks the accelerator"},
    {"FiltersVC.Export.NotSaved", "Banner when an export could not be saved to the library"},
    {"RatingPrompt.Title", "Title of the dialog that asks for a rating"},
    {"RatingPrompt.Message", "Asks whether the person would rate the application in the software centre"},
    {"RatingPrompt.Rate", "Button that opens the application's page in the software centre"},
    {"RatingPrompt.NotNow", "Button that closes the rating dialog"},
    {"Menu.KeyboardShortcuts", "Help menu item that shows the keyboard shortcuts window; & marks the accelerator"},
    {"Shortcuts.Title", "Title of the keyboard shortcuts window"},
    {"Shortcuts.Editor", "Keyboard shortcuts window: heading of the editor's keys"},
    {"Shortcuts.StrengthPanel", "Keyboard shortcuts window: heading of the strength panel's keys"},
    {"Shortcuts.Menus", "Keyboard shortcuts window: heading of the menu commands' keys"},
    {"Shortcuts.PreviousLook", "Keyboard shortcut: apply the previous look in the strip"},
    {"Shortcuts.NextLook", "Keyboard shortcut: apply the next look in the strip"},
    {"Shortcuts.OpenStrength", "Keyboard shortcut: open the strength panel of the applied look"},
    {"Shortcuts.PreviousDust", "Keyboard shortcut: previous dust texture"},
    {"Shortcuts.NextDust", "Keyboard shortcut: next dust texture"},
    {"Shortcuts.ShowOriginal", "Keyboard shortcut: hold to see the original photo"},
    {"Shortcuts.ZoomIn", "Keyboard shortcut: zoom in"},
    {"Shortcuts.ZoomOut", "Keyboard shortcut: zoom out"},
    {"Shortcuts.ZoomFit", "Keyboard shortcut: fit the photo to the window"},
    {"Shortcuts.Export", "Keyboard shortcut: export the photo to the library"},
    {"Shortcuts.CopyHashtag", "Keyboard shortcut: copy the hashtag"},
    {"Shortcuts.Back", "Keyboard shortcut: back to the photo grid"},
    {"Shortcuts.StrengthDown", "Keyboard shortcut: strength minus 1"},
    {"Shortcuts.StrengthUp", "Keyboard shortcut: strength plus 1"},
    {"Shortcuts.StrengthDownMore", "Keyboard shortcut: strength minus 10"},
    {"Shortcuts.StrengthUpMore", "Keyboard shortcut: strength plus 10"},
    {"Shortcuts.StrengthDone", "Keyboard shortcut: keep the strength"},
    {"Shortcuts.StrengthCancel", "Keyboard shortcut: cancel the strength change"},
    {"Menu.Developer", "Menu bar: the Developer menu, shown when started with --developer"},
    {"Menu.ClassicLooks", "Developer menu: opens the classic start screen, which picks a photo for the 30 classic looks"},
    {"Menu.TestFilters", "Developer menu: opens the screen that switches a vignette on and off"},
    {"Menu.TestScroll", "Developer menu: opens the screen that zooms an image and keeps it centred"},
    {"ClassicVC.CloseButton", "Classic and developer screens: button that closes the screen"},
    {"ClassicVC.Title", "Classic start screen: title"},
    {"ClassicVC.Explanation", "Classic start screen: what happens after a photo is picked"},
    {"ClassicVC.PickButton", "Classic start screen: button that opens the photo picker"},
    {"ClassicVC.NotAPhoto", "Classic start screen: a picked file is not a photo; %1 is the file's name"},
    {"ClassicVC.Picker.Title", "Photo picker: window title"},
    {"ClassicVC.Picker.Photos", "Photo picker: the file type choice for photos"},
    {"ClassicVC.Picker.AllFiles", "Photo picker: the file type choice for every file"},
    {"OmbrevoVC.Title", "Classic filter browser: title"},
    {"OmbrevoVC.BackButton", "Classic filter browser: button that goes back to pick another photo"},
    {"OmbrevoVC.RenderFailed", "Classic filter browser: a look could not be rendered; %1 is the look's name, %2 the reason"},
    {"TestFiltersVC.Title", "Developer screen that switches a vignette on and off: title"},
    {"TestFiltersVC.Hint", "Developer screen that switches a vignette on and off: what the button does"},
    {"TestFiltersVC.ActionButton", "Developer screen: button that switches the vignette on or off"},
    {"TestScrollVC.Title", "Developer screen that zooms an image and keeps it centred: title"},
    {"TestScrollVC.Hint", "Developer screen that zooms an image: how to zoom"},
    {"Menu.ImportLooks", "File menu: adds look files of one's own"},
    {"Looks.ImportTitle", "Title of the file dialog that imports looks"},
    {"Looks.FileFilter", "File dialog filter of look files; %1 is the patterns"},
    {"Looks.NotImported.Title", "Title of the message about look files that were refused"},
    {"Looks.NotImported.Message", "Message about refused look files; a list of 'file: reason' lines follows"},
    {"Looks.Remove.Menu", "Menu item of a person's look that removes it"},
    {"Looks.Remove.Title", "Title of the dialog that asks before a look is removed"},
    {"Looks.Remove.Question", "Asks whether to remove a look; %1 is its name"},
    {"Looks.Remove.Detail", "Says that removing a look keeps the file it was imported from"},
    {"Looks.Remove.Confirm", "Button that removes the look"},
    {"Looks.Remove.Cancel", "Button that keeps the look"},
    {"Looks.NotRemoved.Title", "Title of the message that a look could not be removed"},
    {"Shortcuts.LookMenu", "Keyboard shortcut: the menu of the applied look (removes a look of one's own)"},
};

// What one message holds besides its key. The type is the attribute of the translation element,
// which Qt's tools set to "unfinished" or "vanished", for example, and leave out once a
// translation is finished.
struct Entry {
    QString comment, translation, type;
};

// The map can hold a key only once, so the messages are counted separately; a count above the
// number of entries reveals a repeated key.
struct Table {
    std::map<QString, Entry> entries;
    std::set<QString> contexts;
    int messages = 0;
};

// Reads a table in one pass over the XML: the start of a message clears the key and entry, the
// elements inside fill them in, and the end of the message stores them. Problems are reported as
// test failures, and whatever was read up to then is returned.
Table readTable(const QString& language) {
    Table table;
    // The folder is a string literal set by the build, which the compiler joins to the file name;
    // "de" gives brimlux_de.ts in that folder.
    QFile file(QStringLiteral(BRIMLUX_STRING_TABLE_DIR "/brimlux_%1.ts").arg(language));
    // ASSERT works only in functions that return void, so a file that does not open is noted here
    // and the function carries on.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QXmlStreamReader xml(&file);
    QString key;
    Entry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        // Lets through the start of any element and the end of a message. The next test can
        // therefore take an end element to mean that a message is complete.
        if (!xml.isStartElement() && !(xml.isEndElement() && xml.name() == u"message")) continue;
        if (xml.isEndElement()) {
            ++table.messages;
            // A repeated key overwrites the earlier entry while the counter still goes up: the
            // same key twice gives 2 messages but 1 entry.
            table.entries[key] = entry;
        } else if (xml.name() == u"message") {
            // Without this a message that lacks a source or a note would take over those of the
            // message before it.
            key.clear();
            entry = {};
        } else if (xml.name() == u"name") {
            // Reading the text moves the reader on to the element's end tag, and the loop
            // continues from there. A child element inside would raise a reader error, which the
            // check after the loop reports.
            table.contexts.insert(xml.readElementText());
        } else if (xml.name() == u"source") {
            key = xml.readElementText();
        } else if (xml.name() == u"comment") {
            entry.comment = xml.readElementText();
        } else if (xml.name() == u"translation") {
            // The attribute has to be read before the text, because reading the text moves the
            // reader to the end tag, which has no attributes.
            entry.type = xml.attributes().value(QLatin1String("type")).toString();
            entry.translation = xml.readElementText();
        }
    }
    // The loop also ends at a parse error, so a damaged file would otherwise pass for a shorter
    // table.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return table;
}

TEST(StringTables, BothLanguagesHoldTheSameFinishedKeysAsTheCode) {
    const Table english = readTable(QStringLiteral("en"));
    const Table german = readTable(QStringLiteral("de"));
    std::set<QString> used;
    // Collected as a set, so that it can be compared directly with the keys of each table whatever
    // the order of the list.
    for (const KeyUse& use : kKeysInUse) used.insert(QString::fromUtf8(use.key));

    for (const auto* table : {&english, &german}) {
        // The context is part of what Qt looks a text up by, so a message under another context
        // name would not be found by a lookup in this one.
        EXPECT_EQ(table->contexts, std::set<QString>{QStringLiteral("Localizable")});
        EXPECT_EQ(table->messages, int(table->entries.size())) << "a key appears twice";
        std::set<QString> keys;
        for (const auto& [key, entry] : table->entries) {
            SCOPED_TRACE(key.toStdString());
            keys.insert(key);
            // Trimmed first, because a translation made of spaces alone would look as empty on the
            // screen as a missing one.
            EXPECT_FALSE(entry.translation.trimmed().isEmpty());
            EXPECT_TRUE(entry.type.isEmpty()) << "marked " << entry.type.toStdString();
            EXPECT_FALSE(entry.comment.isEmpty());
        }
        // Comparing the whole sets works both ways: it fails for a key that a table lacks and for
        // one that the list no longer has.
        EXPECT_EQ(keys, used);
    }
    for (const KeyUse& use : kKeysInUse) {
        SCOPED_TRACE(use.key);
        const QString key = QString::fromUtf8(use.key);
        // If a table lacks the key, at() throws and the test ends as failed; the comparison of the
        // key sets above only records its failure and lets the test go on.
        EXPECT_EQ(english.entries.at(key).comment, QString::fromUtf8(use.comment));
        EXPECT_EQ(german.entries.at(key).comment, QString::fromUtf8(use.comment));
    }
}

TEST(StringTables, EveryKeyInUseHasAnEnglishAndAGermanText) {
    // The English texts are collected first because only one language is active at a time; the
    // German ones are compared with them after the switch.
    std::map<std::string, std::string> english;
    setLocalizationLanguage("en");
    for (const KeyUse& use : kKeysInUse) english[use.key] = localizedString(use.key, use.comment);
    setLocalizationLanguage("de");
    // More than three quarters of the keys must differ, counted in whole numbers: with 101 keys,
    // 101 * 3 / 4 is 75, so at least 76 would have to.
    int differing = 0;
    for (const KeyUse& use : kKeysInUse) {
        SCOPED_TRACE(use.key);
        const std::string german = localizedString(use.key, use.comment);
        // A lookup that finds nothing returns the key itself, so a text equal to its key means
        // that the entry is missing.
        EXPECT_NE(english[use.key], use.key);
        EXPECT_NE(german, use.key);
        EXPECT_FALSE(english[use.key].empty());
        EXPECT_FALSE(german.empty());
        // The comparison counts as 1 when the texts differ and as 0 when they are the same.
        differing += german != english[use.key];
    }
    // Some words are the same in both languages, but most are not: the German
    // table really is another table.
    EXPECT_GT(differing, int(std::size(kKeysInUse)) * 3 / 4);
    // The language outlasts this test, and a later one in the same process would otherwise start
    // in German.
    setLocalizationLanguage("en");
}

TEST(StringTables, LookupByKeyWhateverTheNote) {
    struct Case {
        const char* language;
        const char* key;
        const char* comment;
        std::string expected;
    };
    // The same key with its own note, another note or an empty one gives the same kind of result,
    // so notes can be reworded without losing a translation. An unknown language falls back to
    // English, and a missing key comes back unchanged in either language.
    const Case cases[] = {
        {"en", "SettingsVC.Title", "Title for Settings View Controller", "Settings"},
        {"en", "SettingsVC.Title", "some other note", "Settings"},
        {"de", "SettingsVC.Title", "", "Einstellungen"},
        {"de", "FiltersVC.IntenticyView.Cancel", "Intensity view cancel button title", "Abbrechen"},
        {"xx", "FiltersVC.IntenticyView.Done", "unknown language: English", "Done"},
        {"en", "FiltersVC.NoSuchKey", "a missing key shows itself", "FiltersVC.NoSuchKey"},
        {"de", "FiltersVC.NoSuchKey", "", "FiltersVC.NoSuchKey"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.key + " / " + c.comment);
        // Set anew for every case, because the list changes between languages and each case must
        // not depend on the one before.
        setLocalizationLanguage(c.language);
        EXPECT_EQ(localizedString(c.key, c.comment), c.expected);
        // Both forms of the lookup must agree, the one that returns a std::string and the one that
        // returns a QString.
        EXPECT_EQ(localizedText(c.key, c.comment), QString::fromStdString(c.expected));
    }
    setLocalizationLanguage("en");
}

TEST(StringTables, FeedbackAddressesAndMenuAcceleratorsAreWellFormed) {
    for (const char* language : {"en", "de"}) {
        SCOPED_TRACE(language);
        setLocalizationLanguage(language);
        // The address is itself a translated text, so each language can have its own. Strict mode
        // refuses characters that do not belong in a URL, where Qt's default mode would try to
        // repair them and hide a typing error.
        const QUrl feedback(localizedText("FiltersVC.Feedback.URL", "Filters View Controller Feedback Form, URL"),
                            QUrl::StrictMode);
        EXPECT_TRUE(feedback.isValid());
        EXPECT_EQ(feedback.scheme(), QStringLiteral("https"));
        // Checked separately because a URL can be valid and have the right scheme while naming no
        // host.
        EXPECT_FALSE(feedback.host().isEmpty());
        for (const KeyUse& use : kKeysInUse) {
            // Only the keys that begin with "Menu." are menu texts of this kind.
            // "Looks.Remove.Menu" merely ends with the word and is passed over.
            if (!QString::fromUtf8(use.key).startsWith(QStringLiteral("Menu."))) continue;
            SCOPED_TRACE(use.key);
            // Qt underlines the letter after a single ampersand and makes it the keyboard
            // accelerator. With none the item has no such key, and a literal ampersand, written as
            // two, would fail here too, so these texts have to do without one.
            EXPECT_EQ(localizedText(use.key, use.comment).count(u'&'), 1);
        }
    }
    // Leaves English set for the tests that follow, as the loop ends with German.
    setLocalizationLanguage("en");
}

}  // namespace
}  // namespace brimlux::foundation
