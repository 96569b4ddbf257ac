<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Localizable</name>
    <message>
        <source>Filter:Lifestyle</source>
        <comment>Collection View cell subtitle for Lifestyle</comment>
        <translation>Lifestyle</translation>
    </message>
    <message>
        <source>Filter:City</source>
        <comment>Collection View cell subtitle for City</comment>
        <translation>Stadt</translation>
    </message>
    <message>
        <source>Filter:Nature</source>
        <comment>Collection View cell subtitle for Nature</comment>
        <translation>Natur</translation>
    </message>
    <message>
        <source>Filter:Selfie</source>
        <comment>Collection View cell subtitle for Selfie</comment>
        <translation>Selfie</translation>
    </message>
    <message>
        <source>PhotoPickerVC.VC.Title</source>
        <comment>Title for Select Photo ViewController</comment>
        <translation>Wähle ein Foto</translation>
    </message>
    <message>
        <source>PhotoPickerVC.AllowAccessTitle</source>
        <comment>First screen allow access text, title</comment>
        <translation>Los geht’s mit deinen Fotos</translation>
    </message>
    <message>
        <source>PhotoPickerVC.AllowAccessSubtitle</source>
        <comment>First screen allow access text, subtitle</comment>
        <translation>Brimlux braucht Zugriff auf deine Fotomediathek, um deine Fotos hier zu zeigen. Deine Originale bleiben immer, wie sie sind.</translation>
    </message>
    <message>
        <source>PhotoPickerVC.AllowAccess.AllowButton</source>
        <comment>Allow photo library access 'allow' button title</comment>
        <translation>Zugriff erlauben</translation>
    </message>
    <message>
        <source>PhotoPickerVC.Settings.AppDescription</source>
        <comment>Settings View</comment>
        <translation>Brimlux gibt deinen Fotos den Look von analogem Film: 33 Filter, stufenlos regelbar, dazu fünf Staubtexturen.</translation>
    </message>
    <message>
        <source>FiltersVC.Feedback.Feedback</source>
        <comment>Filters View Controller Feedback Form, Feedback button</comment>
        <translation>Feedback senden</translation>
    </message>
    <message>
        <source>FiltersVC.Feedback.URL</source>
        <comment>Filters View Controller Feedback Form, URL</comment>
        <translation>https://brimlux.org/de/feedback</translation>
    </message>
    <message>
        <source>FiltersVC.titleLabel</source>
        <comment>Title string on filters screen</comment>
        <translation>Filter</translation>
    </message>
    <message>
        <source>FiltersVC.ExportButton.Title</source>
        <comment>Export Button Title</comment>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>FiltersVC.Hashtag.Copied</source>
        <comment>Filters View Controller Hashtag, Copied</comment>
        <translation>Hashtag kopiert</translation>
    </message>
    <message>
        <source>FiltersVC.HoldPhoto.OriginalTitle</source>
        <comment>Hold photo to view original title: 'Original'</comment>
        <translation>Original</translation>
    </message>
    <message>
        <source>FiltersVC.IntenticyView.Cancel</source>
        <comment>Intensity view cancel button title</comment>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>FiltersVC.IntenticyView.Done</source>
        <comment>Intensity view done button title</comment>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>SettingsVC.Slogan</source>
        <comment>Settings screen slogan under the title</comment>
        <translation>Filmlooks für die Fotos, die du liebst.</translation>
    </message>
    <message>
        <source>FiltersVC.intensityLabel</source>
        <comment>Intensity label</comment>
        <translation>Stärke</translation>
    </message>
    <message>
        <source>SettingsVC.SupportButtonTitle</source>
        <comment>Settings View controller Support Button</comment>
        <translation>Hilfe erhalten</translation>
    </message>
    <message>
        <source>SettingsVC.Title</source>
        <comment>Title for Settings View Controller</comment>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>SettingsVC.DoneButton</source>
        <comment>Settings View controller button that closes the screen</comment>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>PhotoPickerVC.AccessPrompt.Title</source>
        <comment>Question in the dialog that asks to read the photo library</comment>
        <translation>Zugriff auf deine Fotos erlauben?</translation>
    </message>
    <message>
        <source>PhotoPickerVC.AccessPrompt.Message</source>
        <comment>Explanation under the photo access question</comment>
        <translation>Brimlux zeigt die Fotos aus deinem Mediathek-Ordner, damit du eines zum Bearbeiten auswählen kannst. Es verändert oder löscht sie nie.</translation>
    </message>
    <message>
        <source>PhotoPickerVC.AccessPrompt.Allow</source>
        <comment>Button of the photo access dialog that grants access</comment>
        <translation>Erlauben</translation>
    </message>
    <message>
        <source>PhotoPickerVC.AccessPrompt.DontAllow</source>
        <comment>Button of the photo access dialog that refuses access</comment>
        <translation>Nicht erlauben</translation>
    </message>
    <message>
        <source>PhotoPickerVC.EmptyLibrary</source>
        <comment>Shown instead of the photo grid while the library folder holds no photos</comment>
        <translation>Noch keine Fotos hier. Leg welche in deinen Fotoordner, dann erscheinen sie sofort.</translation>
    </message>
    <message>
        <source>PhotoPickerVC.LibraryUnavailable</source>
        <comment>Shown instead of the photo grid when the library folder cannot be read; %1 is the folder</comment>
        <translation>Brimlux kann den Mediathek-Ordner %1 nicht lesen. Wähle in den Einstellungen einen anderen.</translation>
    </message>
    <message>
        <source>PhotoPickerVC.DownloadFailed</source>
        <comment>Short message on the photo grid when a photo could not be downloaded to open it</comment>
        <translation>Dieses Foto konnte nicht geladen werden. Bitte versuch es noch einmal.</translation>
    </message>
    <message>
        <source>PhotoPickerVC.PhotoFileUnreadable</source>
        <comment>Short message on the photo grid when a photo file given to the app cannot be opened; %1 is the file name, %2 the reason</comment>
        <translation>%1 lässt sich nicht öffnen: %2</translation>
    </message>
    <message>
        <source>PhotoPickerVC.UnreadablePhotoCell</source>
        <comment>Shown in a photo grid square whose photo cannot be opened (a damaged or incomplete file); %1 is the file name</comment>
        <translation>%1 lässt sich nicht öffnen</translation>
    </message>
    <message>
        <source>PhotoPickerVC.IndexNotKept</source>
        <comment>Short message on the photo grid, once, when the library's index cannot be saved where it belongs (a read-only or full disk)</comment>
        <translation>Der Index der Bibliothek ließ sich nicht speichern; der Ordner wird beim nächsten Start neu gelesen.</translation>
    </message>
    <message>
        <source>PhotoPickerVC.SettingsButton</source>
        <comment>Button on the photo grid that opens the panel about the app</comment>
        <translation>Über Brimlux</translation>
    </message>
    <message>
        <source>PreferencesVC.Title</source>
        <comment>Title of the preferences window</comment>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>PreferencesVC.PhotoAccess</source>
        <comment>Check box in the preferences that grants or withdraws photo access</comment>
        <translation>Brimlux darf deine Fotos lesen</translation>
    </message>
    <message>
        <source>PreferencesVC.LibraryFolder</source>
        <comment>Label in the preferences for the folder the photos are read from</comment>
        <translation>Fotoordner</translation>
    </message>
    <message>
        <source>PreferencesVC.ChooseFolder</source>
        <comment>Button in the preferences that opens a folder chooser; ends in an ellipsis</comment>
        <translation>Auswählen…</translation>
    </message>
    <message>
        <source>PreferencesVC.Close</source>
        <comment>Button that closes the preferences window</comment>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Menu.File</source>
        <comment>Menu bar: File menu; &amp; marks the keyboard accelerator</comment>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>Menu.Settings</source>
        <comment>File menu item that opens the preferences; &amp; marks the accelerator</comment>
        <translation>&amp;Einstellungen…</translation>
    </message>
    <message>
        <source>Menu.Quit</source>
        <comment>File menu item that quits the app; &amp; marks the accelerator</comment>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Quit.FinishingExport</source>
        <comment>Shown while quitting waits for an export to be saved</comment>
        <translation>Dein Foto wird vor dem Beenden gesichert …</translation>
    </message>
    <message>
        <source>About.Title</source>
        <comment>Title of the about screen (Help &gt; About)</comment>
        <translation>Über Brimlux</translation>
    </message>
    <message>
        <source>About.Version</source>
        <comment>The application's version on the about screen; %1 is the number</comment>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>FiltersVC.Export.NotSavedBecause</source>
        <comment>Banner when an export could not be saved; %1 is the reason</comment>
        <translation>Nicht gesichert: %1</translation>
    </message>
    <message>
        <source>FiltersVC.Export.SavedIn</source>
        <comment>Notice after an export; %1 is the folder it was saved in</comment>
        <translation>Gesichert in %1</translation>
    </message>
    <message>
        <source>FiltersVC.Dust.Name</source>
        <comment>Notice of the dust now laid over the photo; %1 is its name (D1 to D5)</comment>
        <translation>Staub %1</translation>
    </message>
    <message>
        <source>FiltersVC.Dust.None</source>
        <comment>Notice that no dust is laid over the photo</comment>
        <translation>Kein Staub</translation>
    </message>
    <message>
        <source>Menu.Help</source>
        <comment>Menu bar: Help menu; &amp; marks the keyboard accelerator</comment>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Menu.About</source>
        <comment>Help menu item that opens the panel about the app; &amp; marks the accelerator</comment>
        <translation>Ü&amp;ber Brimlux</translation>
    </message>
    <message>
        <source>FiltersVC.Export.NotSaved</source>
        <comment>Banner when an export could not be saved to the library</comment>
        <translation>Nicht gesichert</translation>
    </message>
    <message>
        <source>RatingPrompt.Title</source>
        <comment>Title of the dialog that asks for a rating</comment>
        <translation>Gefällt dir Brimlux?</translation>
    </message>
    <message>
        <source>RatingPrompt.Message</source>
        <comment>Asks whether the person would rate the application in the software centre</comment>
        <translation>Magst du Brimlux in deiner Softwareverwaltung bewerten? Es dauert nur einen Moment und hilft anderen, es zu finden.</translation>
    </message>
    <message>
        <source>RatingPrompt.Rate</source>
        <comment>Button that opens the application's page in the software centre</comment>
        <translation>Brimlux bewerten</translation>
    </message>
    <message>
        <source>RatingPrompt.NotNow</source>
        <comment>Button that closes the rating dialog</comment>
        <translation>Jetzt nicht</translation>
    </message>
    <message>
        <source>Menu.KeyboardShortcuts</source>
        <comment>Help menu item that shows the keyboard shortcuts window; &amp; marks the accelerator</comment>
        <translation>&amp;Tastenkürzel</translation>
    </message>
    <message>
        <source>Shortcuts.Title</source>
        <comment>Title of the keyboard shortcuts window</comment>
        <translation>Tastenkürzel</translation>
    </message>
    <message>
        <source>Shortcuts.Editor</source>
        <comment>Keyboard shortcuts window: heading of the editor's keys</comment>
        <translation>Editor</translation>
    </message>
    <message>
        <source>Shortcuts.StrengthPanel</source>
        <comment>Keyboard shortcuts window: heading of the strength panel's keys</comment>
        <translation>Stärke</translation>
    </message>
    <message>
        <source>Shortcuts.Menus</source>
        <comment>Keyboard shortcuts window: heading of the menu commands' keys</comment>
        <translation>Menüs</translation>
    </message>
    <message>
        <source>Shortcuts.PreviousLook</source>
        <comment>Keyboard shortcut: apply the previous look in the strip</comment>
        <translation>Vorheriger Look</translation>
    </message>
    <message>
        <source>Shortcuts.NextLook</source>
        <comment>Keyboard shortcut: apply the next look in the strip</comment>
        <translation>Nächster Look</translation>
    </message>
    <message>
        <source>Shortcuts.OpenStrength</source>
        <comment>Keyboard shortcut: open the strength panel of the applied look</comment>
        <translation>Stärke des gewählten Looks</translation>
    </message>
    <message>
        <source>Shortcuts.PreviousDust</source>
        <comment>Keyboard shortcut: previous dust texture</comment>
        <translation>Vorheriger Staub</translation>
    </message>
    <message>
        <source>Shortcuts.NextDust</source>
        <comment>Keyboard shortcut: next dust texture</comment>
        <translation>Nächster Staub</translation>
    </message>
    <message>
        <source>Shortcuts.ShowOriginal</source>
        <comment>Keyboard shortcut: hold to see the original photo</comment>
        <translation>Halten: das Original</translation>
    </message>
    <message>
        <source>Shortcuts.ZoomIn</source>
        <comment>Keyboard shortcut: zoom in</comment>
        <translation>Vergrößern</translation>
    </message>
    <message>
        <source>Shortcuts.ZoomOut</source>
        <comment>Keyboard shortcut: zoom out</comment>
        <translation>Verkleinern</translation>
    </message>
    <message>
        <source>Shortcuts.ZoomFit</source>
        <comment>Keyboard shortcut: fit the photo to the window</comment>
        <translation>An Fenster anpassen</translation>
    </message>
    <message>
        <source>Shortcuts.Export</source>
        <comment>Keyboard shortcut: export the photo to the library</comment>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>Shortcuts.CopyHashtag</source>
        <comment>Keyboard shortcut: copy the hashtag</comment>
        <translation>Hashtag kopieren</translation>
    </message>
    <message>
        <source>Shortcuts.Back</source>
        <comment>Keyboard shortcut: back to the photo grid</comment>
        <translation>Zurück zu den Fotos</translation>
    </message>
    <message>
        <source>Shortcuts.StrengthDown</source>
        <comment>Keyboard shortcut: strength minus 1</comment>
        <translation>Stärke −1</translation>
    </message>
    <message>
        <source>Shortcuts.StrengthUp</source>
        <comment>Keyboard shortcut: strength plus 1</comment>
        <translation>Stärke +1</translation>
    </message>
    <message>
        <source>Shortcuts.StrengthDownMore</source>
        <comment>Keyboard shortcut: strength minus 10</comment>
        <translation>Stärke −10</translation>
    </message>
    <message>
        <source>Shortcuts.StrengthUpMore</source>
        <comment>Keyboard shortcut: strength plus 10</comment>
        <translation>Stärke +10</translation>
    </message>
    <message>
        <source>Shortcuts.StrengthDone</source>
        <comment>Keyboard shortcut: keep the strength</comment>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Shortcuts.StrengthCancel</source>
        <comment>Keyboard shortcut: cancel the strength change</comment>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Menu.Developer</source>
        <comment>Menu bar: the Developer menu, shown when started with --developer</comment>
        <translation>&amp;Entwickler</translation>
    </message>
    <message>
        <source>Menu.ClassicLooks</source>
        <comment>Developer menu: opens the classic start screen, which picks a photo for the 30 classic looks</comment>
        <translation>&amp;Klassische Looks …</translation>
    </message>
    <message>
        <source>Menu.TestFilters</source>
        <comment>Developer menu: opens the screen that switches a vignette on and off</comment>
        <translation>&amp;Vignettentest</translation>
    </message>
    <message>
        <source>Menu.TestScroll</source>
        <comment>Developer menu: opens the screen that zooms an image and keeps it centred</comment>
        <translation>&amp;Zoomtest</translation>
    </message>
    <message>
        <source>ClassicVC.CloseButton</source>
        <comment>Classic and developer screens: button that closes the screen</comment>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>ClassicVC.Title</source>
        <comment>Classic start screen: title</comment>
        <translation>Klassische Looks</translation>
    </message>
    <message>
        <source>ClassicVC.Explanation</source>
        <comment>Classic start screen: what happens after a photo is picked</comment>
        <translation>Wähle ein Foto, um die 30 klassischen Looks daran auszuprobieren. Dein Original bleibt, wie es ist.</translation>
    </message>
    <message>
        <source>ClassicVC.PickButton</source>
        <comment>Classic start screen: button that opens the photo picker</comment>
        <translation>Foto auswählen …</translation>
    </message>
    <message>
        <source>ClassicVC.NotAPhoto</source>
        <comment>Classic start screen: a picked file is not a photo; %1 is the file's name</comment>
        <translation>„%1“ ist kein Foto, das Brimlux öffnen kann. Wähle ein JPEG-, PNG- oder HEIC-Foto.</translation>
    </message>
    <message>
        <source>ClassicVC.Picker.Title</source>
        <comment>Photo picker: window title</comment>
        <translation>Foto auswählen</translation>
    </message>
    <message>
        <source>ClassicVC.Picker.Photos</source>
        <comment>Photo picker: the file type choice for photos</comment>
        <translation>Fotos</translation>
    </message>
    <message>
        <source>ClassicVC.Picker.AllFiles</source>
        <comment>Photo picker: the file type choice for every file</comment>
        <translation>Alle Dateien</translation>
    </message>
    <message>
        <source>OmbrevoVC.Title</source>
        <comment>Classic filter browser: title</comment>
        <translation>Klassische Looks</translation>
    </message>
    <message>
        <source>OmbrevoVC.BackButton</source>
        <comment>Classic filter browser: button that goes back to pick another photo</comment>
        <translation>Anderes Foto</translation>
    </message>
    <message>
        <source>OmbrevoVC.RenderFailed</source>
        <comment>Classic filter browser: a look could not be rendered; %1 is the look's name, %2 the reason</comment>
        <translation>Der Look %1 ließ sich nicht berechnen: %2</translation>
    </message>
    <message>
        <source>TestFiltersVC.Title</source>
        <comment>Developer screen that switches a vignette on and off: title</comment>
        <translation>Vignettentest</translation>
    </message>
    <message>
        <source>TestFiltersVC.Hint</source>
        <comment>Developer screen that switches a vignette on and off: what the button does</comment>
        <translation>Jeder Klick schaltet die Vignette ein oder aus.</translation>
    </message>
    <message>
        <source>TestFiltersVC.ActionButton</source>
        <comment>Developer screen: button that switches the vignette on or off</comment>
        <translation>Vignette</translation>
    </message>
    <message>
        <source>TestScrollVC.Title</source>
        <comment>Developer screen that zooms an image and keeps it centred: title</comment>
        <translation>Zoomtest</translation>
    </message>
    <message>
        <source>TestScrollVC.Hint</source>
        <comment>Developer screen that zooms an image: how to zoom</comment>
        <translation>Mit zwei Fingern oder Strg + Mausrad zoomen; das Bild bleibt mittig.</translation>
    </message>
    <message>
        <source>Filter:Yours</source>
        <comment>Collection View cell subtitle for the person's own looks</comment>
        <translation>Eigene</translation>
    </message>
    <message>
        <source>Menu.ImportLooks</source>
        <comment>File menu: adds look files of one's own</comment>
        <translation>Looks &amp;importieren...</translation>
    </message>
    <message>
        <source>Looks.ImportTitle</source>
        <comment>Title of the file dialog that imports looks</comment>
        <translation>Looks importieren</translation>
    </message>
    <message>
        <source>Looks.FileFilter</source>
        <comment>File dialog filter of look files; %1 is the patterns</comment>
        <translation>Looks (%1)</translation>
    </message>
    <message>
        <source>Looks.NotImported.Title</source>
        <comment>Title of the message about look files that were refused</comment>
        <translation>Looks nicht importiert</translation>
    </message>
    <message>
        <source>Looks.NotImported.Message</source>
        <comment>Message about refused look files; a list of 'file: reason' lines follows</comment>
        <translation>Diese Dateien wurden nicht hinzugefügt:</translation>
    </message>
    <message>
        <source>Looks.Remove.Menu</source>
        <comment>Menu item of a person's look that removes it</comment>
        <translation>Look entfernen...</translation>
    </message>
    <message>
        <source>Looks.Remove.Title</source>
        <comment>Title of the dialog that asks before a look is removed</comment>
        <translation>Look entfernen</translation>
    </message>
    <message>
        <source>Looks.Remove.Question</source>
        <comment>Asks whether to remove a look; %1 is its name</comment>
        <translation>Den Look „%1“ entfernen?</translation>
    </message>
    <message>
        <source>Looks.Remove.Detail</source>
        <comment>Says that removing a look keeps the file it was imported from</comment>
        <translation>Brimlux löscht seine Kopie des Looks; die Datei, aus der du ihn importiert hast, bleibt erhalten.</translation>
    </message>
    <message>
        <source>Looks.Remove.Confirm</source>
        <comment>Button that removes the look</comment>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Looks.Remove.Cancel</source>
        <comment>Button that keeps the look</comment>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Looks.NotRemoved.Title</source>
        <comment>Title of the message that a look could not be removed</comment>
        <translation>Look nicht entfernt</translation>
    </message>
    <message>
        <source>Shortcuts.LookMenu</source>
        <comment>Keyboard shortcut: the menu of the applied look (removes a look of one's own)</comment>
        <translation>Menü des angewendeten Looks (eigene Looks entfernen)</translation>
    </message>
</context>
</TS>
