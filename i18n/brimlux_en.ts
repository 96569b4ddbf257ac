<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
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
        <translation>City</translation>
    </message>
    <message>
        <source>Filter:Nature</source>
        <comment>Collection View cell subtitle for Nature</comment>
        <translation>Nature</translation>
    </message>
    <message>
        <source>Filter:Selfie</source>
        <comment>Collection View cell subtitle for Selfie</comment>
        <translation>Selfie</translation>
    </message>
    <message>
        <source>PhotoPickerVC.VC.Title</source>
        <comment>Title for Select Photo ViewController</comment>
        <translation>Pick a Photo</translation>
    </message>
    <message>
        <source>PhotoPickerVC.AllowAccessTitle</source>
        <comment>First screen allow access text, title</comment>
        <translation>Let’s see your photos</translation>
    </message>
    <message>
        <source>PhotoPickerVC.AllowAccessSubtitle</source>
        <comment>First screen allow access text, subtitle</comment>
        <translation>Brimlux needs access to your photo library to show your photos here. Your originals always stay as they are.</translation>
    </message>
    <message>
        <source>PhotoPickerVC.AllowAccess.AllowButton</source>
        <comment>Allow photo library access 'allow' button title</comment>
        <translation>Allow Access</translation>
    </message>
    <message>
        <source>PhotoPickerVC.Settings.AppDescription</source>
        <comment>Settings View</comment>
        <translation>Brimlux gives your photos the look of film: 33 filters, a strength slider and five dust textures.</translation>
    </message>
    <message>
        <source>FiltersVC.Feedback.Feedback</source>
        <comment>Filters View Controller Feedback Form, Feedback button</comment>
        <translation>Send Feedback</translation>
    </message>
    <message>
        <source>FiltersVC.Feedback.URL</source>
        <comment>Filters View Controller Feedback Form, URL</comment>
        <translation>https://brimlux.org/feedback</translation>
    </message>
    <message>
        <source>FiltersVC.titleLabel</source>
        <comment>Title string on filters screen</comment>
        <translation>Filters</translation>
    </message>
    <message>
        <source>FiltersVC.ExportButton.Title</source>
        <comment>Export Button Title</comment>
        <translation>Export</translation>
    </message>
    <message>
        <source>FiltersVC.Hashtag.Copied</source>
        <comment>Filters View Controller Hashtag, Copied</comment>
        <translation>Hashtag copied</translation>
    </message>
    <message>
        <source>FiltersVC.HoldPhoto.OriginalTitle</source>
        <comment>Hold photo to view original title: 'Original'</comment>
        <translation>Original</translation>
    </message>
    <message>
        <source>FiltersVC.IntenticyView.Cancel</source>
        <comment>Intensity view cancel button title</comment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>FiltersVC.IntenticyView.Done</source>
        <comment>Intensity view done button title</comment>
        <translation>Done</translation>
    </message>
    <message>
        <source>SettingsVC.Slogan</source>
        <comment>Settings screen slogan under the title</comment>
        <translation>Film looks for the photos you love.</translation>
    </message>
    <message>
        <source>FiltersVC.intensityLabel</source>
        <comment>Intensity label</comment>
        <translation>Strength</translation>
    </message>
    <message>
        <source>SettingsVC.SupportButtonTitle</source>
        <comment>Settings View controller Support Button</comment>
        <translation>Get Help</translation>
    </message>
    <message>
        <source>SettingsVC.Title</source>
        <comment>Title for Settings View Controller</comment>
        <translation>Settings</translation>
    </message>
    <message>
        <source>SettingsVC.DoneButton</source>
        <comment>Settings View controller button that closes the screen</comment>
        <translation>Done</translation>
    </message>
    <message>
        <source>PhotoPickerVC.AccessPrompt.Title</source>
        <comment>Question in the dialog that asks to read the photo library</comment>
        <translation>Allow access to your photos?</translation>
    </message>
    <message>
        <source>PhotoPickerVC.AccessPrompt.Message</source>
        <comment>Explanation under the photo access question</comment>
        <translation>Brimlux shows the photos in your library folder so you can pick one to edit. It never changes or deletes them.</translation>
    </message>
    <message>
        <source>PhotoPickerVC.AccessPrompt.Allow</source>
        <comment>Button of the photo access dialog that grants access</comment>
        <translation>Allow</translation>
    </message>
    <message>
        <source>PhotoPickerVC.AccessPrompt.DontAllow</source>
        <comment>Button of the photo access dialog that refuses access</comment>
        <translation>Don't Allow</translation>
    </message>
    <message>
        <source>PhotoPickerVC.EmptyLibrary</source>
        <comment>Shown instead of the photo grid while the library folder holds no photos</comment>
        <translation>No photos here yet. Add some to your library folder and they appear at once.</translation>
    </message>
    <message>
        <source>PhotoPickerVC.LibraryUnavailable</source>
        <comment>Shown instead of the photo grid when the library folder cannot be read; %1 is the folder</comment>
        <translation>Brimlux cannot read the library folder %1. Choose another one in Settings.</translation>
    </message>
    <message>
        <source>PhotoPickerVC.DownloadFailed</source>
        <comment>Short message on the photo grid when a photo could not be downloaded to open it</comment>
        <translation>This photo could not be downloaded. Please try again.</translation>
    </message>
    <message>
        <source>PhotoPickerVC.PhotoFileUnreadable</source>
        <comment>Short message on the photo grid when a photo file given to the app cannot be opened; %1 is the file name, %2 the reason</comment>
        <translation>%1 cannot be opened: %2</translation>
    </message>
    <message>
        <source>PhotoPickerVC.UnreadablePhotoCell</source>
        <comment>Shown in a photo grid square whose photo cannot be opened (a damaged or incomplete file); %1 is the file name</comment>
        <translation>Cannot open %1</translation>
    </message>
    <message>
        <source>PhotoPickerVC.IndexNotKept</source>
        <comment>Short message on the photo grid, once, when the library's index cannot be saved where it belongs (a read-only or full disk)</comment>
        <translation>The library's index could not be saved; the folder will be read again at the next start.</translation>
    </message>
    <message>
        <source>PhotoPickerVC.SettingsButton</source>
        <comment>Button on the photo grid that opens the panel about the app</comment>
        <translation>About Brimlux</translation>
    </message>
    <message>
        <source>PreferencesVC.Title</source>
        <comment>Title of the preferences window</comment>
        <translation>Settings</translation>
    </message>
    <message>
        <source>PreferencesVC.PhotoAccess</source>
        <comment>Check box in the preferences that grants or withdraws photo access</comment>
        <translation>Allow Brimlux to read your photos</translation>
    </message>
    <message>
        <source>PreferencesVC.LibraryFolder</source>
        <comment>Label in the preferences for the folder the photos are read from</comment>
        <translation>Photo library folder</translation>
    </message>
    <message>
        <source>PreferencesVC.ChooseFolder</source>
        <comment>Button in the preferences that opens a folder chooser; ends in an ellipsis</comment>
        <translation>Choose…</translation>
    </message>
    <message>
        <source>PreferencesVC.Close</source>
        <comment>Button that closes the preferences window</comment>
        <translation>Close</translation>
    </message>
    <message>
        <source>Menu.File</source>
        <comment>Menu bar: File menu; &amp; marks the keyboard accelerator</comment>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>Menu.Settings</source>
        <comment>File menu item that opens the preferences; &amp; marks the accelerator</comment>
        <translation>&amp;Settings…</translation>
    </message>
    <message>
        <source>Menu.Quit</source>
        <comment>File menu item that quits the app; &amp; marks the accelerator</comment>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>Quit.FinishingExport</source>
        <comment>Shown while quitting waits for an export to be saved</comment>
        <translation>Saving your photo before quitting…</translation>
    </message>
    <message>
        <source>About.Title</source>
        <comment>Title of the about screen (Help &gt; About)</comment>
        <translation>About Brimlux</translation>
    </message>
    <message>
        <source>About.Version</source>
        <comment>The application's version on the about screen; %1 is the number</comment>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>FiltersVC.Export.NotSavedBecause</source>
        <comment>Banner when an export could not be saved; %1 is the reason</comment>
        <translation>Not saved: %1</translation>
    </message>
    <message>
        <source>FiltersVC.Export.SavedIn</source>
        <comment>Notice after an export; %1 is the folder it was saved in</comment>
        <translation>Saved in %1</translation>
    </message>
    <message>
        <source>FiltersVC.Dust.Name</source>
        <comment>Notice of the dust now laid over the photo; %1 is its name (D1 to D5)</comment>
        <translation>Dust %1</translation>
    </message>
    <message>
        <source>FiltersVC.Dust.None</source>
        <comment>Notice that no dust is laid over the photo</comment>
        <translation>No dust</translation>
    </message>
    <message>
        <source>Menu.Help</source>
        <comment>Menu bar: Help menu; &amp; marks the keyboard accelerator</comment>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>Menu.About</source>
        <comment>Help menu item that opens the panel about the app; &amp; marks the accelerator</comment>
        <translation>&amp;About Brimlux</translation>
    </message>
    <message>
        <source>FiltersVC.Export.NotSaved</source>
        <comment>Banner when an export could not be saved to the library</comment>
        <translation>Not saved</translation>
    </message>
    <message>
        <source>RatingPrompt.Title</source>
        <comment>Title of the dialog that asks for a rating</comment>
        <translation>Enjoying Brimlux?</translation>
    </message>
    <message>
        <source>RatingPrompt.Message</source>
        <comment>Asks whether the person would rate the application in the software centre</comment>
        <translation>Would you rate Brimlux in your software centre? It takes a moment and helps others find it.</translation>
    </message>
    <message>
        <source>RatingPrompt.Rate</source>
        <comment>Button that opens the application's page in the software centre</comment>
        <translation>Rate Brimlux</translation>
    </message>
    <message>
        <source>RatingPrompt.NotNow</source>
        <comment>Button that closes the rating dialog</comment>
        <translation>Not now</translation>
    </message>
    <message>
        <source>Menu.KeyboardShortcuts</source>
        <comment>Help menu item that shows the keyboard shortcuts window; &amp; marks the accelerator</comment>
        <translation>&amp;Keyboard Shortcuts</translation>
    </message>
    <message>
        <source>Shortcuts.Title</source>
        <comment>Title of the keyboard shortcuts window</comment>
        <translation>Keyboard Shortcuts</translation>
    </message>
    <message>
        <source>Shortcuts.Editor</source>
        <comment>Keyboard shortcuts window: heading of the editor's keys</comment>
        <translation>Editor</translation>
    </message>
    <message>
        <source>Shortcuts.StrengthPanel</source>
        <comment>Keyboard shortcuts window: heading of the strength panel's keys</comment>
        <translation>Strength panel</translation>
    </message>
    <message>
        <source>Shortcuts.Menus</source>
        <comment>Keyboard shortcuts window: heading of the menu commands' keys</comment>
        <translation>Menus</translation>
    </message>
    <message>
        <source>Shortcuts.PreviousLook</source>
        <comment>Keyboard shortcut: apply the previous look in the strip</comment>
        <translation>Previous look</translation>
    </message>
    <message>
        <source>Shortcuts.NextLook</source>
        <comment>Keyboard shortcut: apply the next look in the strip</comment>
        <translation>Next look</translation>
    </message>
    <message>
        <source>Shortcuts.OpenStrength</source>
        <comment>Keyboard shortcut: open the strength panel of the applied look</comment>
        <translation>Strength of the applied look</translation>
    </message>
    <message>
        <source>Shortcuts.PreviousDust</source>
        <comment>Keyboard shortcut: previous dust texture</comment>
        <translation>Previous dust</translation>
    </message>
    <message>
        <source>Shortcuts.NextDust</source>
        <comment>Keyboard shortcut: next dust texture</comment>
        <translation>Next dust</translation>
    </message>
    <message>
        <source>Shortcuts.ShowOriginal</source>
        <comment>Keyboard shortcut: hold to see the original photo</comment>
        <translation>Hold: the original</translation>
    </message>
    <message>
        <source>Shortcuts.ZoomIn</source>
        <comment>Keyboard shortcut: zoom in</comment>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>Shortcuts.ZoomOut</source>
        <comment>Keyboard shortcut: zoom out</comment>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>Shortcuts.ZoomFit</source>
        <comment>Keyboard shortcut: fit the photo to the window</comment>
        <translation>Fit to window</translation>
    </message>
    <message>
        <source>Shortcuts.Export</source>
        <comment>Keyboard shortcut: export the photo to the library</comment>
        <translation>Export</translation>
    </message>
    <message>
        <source>Shortcuts.CopyHashtag</source>
        <comment>Keyboard shortcut: copy the hashtag</comment>
        <translation>Copy the hashtag</translation>
    </message>
    <message>
        <source>Shortcuts.Back</source>
        <comment>Keyboard shortcut: back to the photo grid</comment>
        <translation>Back to the photos</translation>
    </message>
    <message>
        <source>Shortcuts.StrengthDown</source>
        <comment>Keyboard shortcut: strength minus 1</comment>
        <translation>Strength −1</translation>
    </message>
    <message>
        <source>Shortcuts.StrengthUp</source>
        <comment>Keyboard shortcut: strength plus 1</comment>
        <translation>Strength +1</translation>
    </message>
    <message>
        <source>Shortcuts.StrengthDownMore</source>
        <comment>Keyboard shortcut: strength minus 10</comment>
        <translation>Strength −10</translation>
    </message>
    <message>
        <source>Shortcuts.StrengthUpMore</source>
        <comment>Keyboard shortcut: strength plus 10</comment>
        <translation>Strength +10</translation>
    </message>
    <message>
        <source>Shortcuts.StrengthDone</source>
        <comment>Keyboard shortcut: keep the strength</comment>
        <translation>Done</translation>
    </message>
    <message>
        <source>Shortcuts.StrengthCancel</source>
        <comment>Keyboard shortcut: cancel the strength change</comment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Menu.Developer</source>
        <comment>Menu bar: the Developer menu, shown when started with --developer</comment>
        <translation>&amp;Developer</translation>
    </message>
    <message>
        <source>Menu.ClassicLooks</source>
        <comment>Developer menu: opens the classic start screen, which picks a photo for the 30 classic looks</comment>
        <translation>&amp;Classic Looks…</translation>
    </message>
    <message>
        <source>Menu.TestFilters</source>
        <comment>Developer menu: opens the screen that switches a vignette on and off</comment>
        <translation>&amp;Vignette Test</translation>
    </message>
    <message>
        <source>Menu.TestScroll</source>
        <comment>Developer menu: opens the screen that zooms an image and keeps it centred</comment>
        <translation>&amp;Zoom Test</translation>
    </message>
    <message>
        <source>ClassicVC.CloseButton</source>
        <comment>Classic and developer screens: button that closes the screen</comment>
        <translation>Close</translation>
    </message>
    <message>
        <source>ClassicVC.Title</source>
        <comment>Classic start screen: title</comment>
        <translation>Classic Looks</translation>
    </message>
    <message>
        <source>ClassicVC.Explanation</source>
        <comment>Classic start screen: what happens after a photo is picked</comment>
        <translation>Pick a photo to try the 30 classic looks on it. Your original stays as it is.</translation>
    </message>
    <message>
        <source>ClassicVC.PickButton</source>
        <comment>Classic start screen: button that opens the photo picker</comment>
        <translation>Choose a Photo…</translation>
    </message>
    <message>
        <source>ClassicVC.NotAPhoto</source>
        <comment>Classic start screen: a picked file is not a photo; %1 is the file's name</comment>
        <translation>“%1” is not a photo Brimlux can open. Choose a JPEG, PNG or HEIC photo.</translation>
    </message>
    <message>
        <source>ClassicVC.Picker.Title</source>
        <comment>Photo picker: window title</comment>
        <translation>Choose a Photo</translation>
    </message>
    <message>
        <source>ClassicVC.Picker.Photos</source>
        <comment>Photo picker: the file type choice for photos</comment>
        <translation>Photos</translation>
    </message>
    <message>
        <source>ClassicVC.Picker.AllFiles</source>
        <comment>Photo picker: the file type choice for every file</comment>
        <translation>All files</translation>
    </message>
    <message>
        <source>OmbrevoVC.Title</source>
        <comment>Classic filter browser: title</comment>
        <translation>Classic Looks</translation>
    </message>
    <message>
        <source>OmbrevoVC.BackButton</source>
        <comment>Classic filter browser: button that goes back to pick another photo</comment>
        <translation>Other Photo</translation>
    </message>
    <message>
        <source>OmbrevoVC.RenderFailed</source>
        <comment>Classic filter browser: a look could not be rendered; %1 is the look's name, %2 the reason</comment>
        <translation>The look %1 could not be rendered: %2</translation>
    </message>
    <message>
        <source>TestFiltersVC.Title</source>
        <comment>Developer screen that switches a vignette on and off: title</comment>
        <translation>Vignette Test</translation>
    </message>
    <message>
        <source>TestFiltersVC.Hint</source>
        <comment>Developer screen that switches a vignette on and off: what the button does</comment>
        <translation>Each click switches the vignette on or off.</translation>
    </message>
    <message>
        <source>TestFiltersVC.ActionButton</source>
        <comment>Developer screen: button that switches the vignette on or off</comment>
        <translation>Vignette</translation>
    </message>
    <message>
        <source>TestScrollVC.Title</source>
        <comment>Developer screen that zooms an image and keeps it centred: title</comment>
        <translation>Zoom Test</translation>
    </message>
    <message>
        <source>TestScrollVC.Hint</source>
        <comment>Developer screen that zooms an image: how to zoom</comment>
        <translation>Pinch or Ctrl + wheel to zoom; the image stays centred.</translation>
    </message>
    <message>
        <source>Filter:Yours</source>
        <comment>Collection View cell subtitle for the person's own looks</comment>
        <translation>Yours</translation>
    </message>
    <message>
        <source>Menu.ImportLooks</source>
        <comment>File menu: adds look files of one's own</comment>
        <translation>&amp;Import Looks...</translation>
    </message>
    <message>
        <source>Looks.ImportTitle</source>
        <comment>Title of the file dialog that imports looks</comment>
        <translation>Import Looks</translation>
    </message>
    <message>
        <source>Looks.FileFilter</source>
        <comment>File dialog filter of look files; %1 is the patterns</comment>
        <translation>Looks (%1)</translation>
    </message>
    <message>
        <source>Looks.NotImported.Title</source>
        <comment>Title of the message about look files that were refused</comment>
        <translation>Looks Not Imported</translation>
    </message>
    <message>
        <source>Looks.NotImported.Message</source>
        <comment>Message about refused look files; a list of 'file: reason' lines follows</comment>
        <translation>These files were not added:</translation>
    </message>
    <message>
        <source>Looks.Remove.Menu</source>
        <comment>Menu item of a person's look that removes it</comment>
        <translation>Remove Look...</translation>
    </message>
    <message>
        <source>Looks.Remove.Title</source>
        <comment>Title of the dialog that asks before a look is removed</comment>
        <translation>Remove Look</translation>
    </message>
    <message>
        <source>Looks.Remove.Question</source>
        <comment>Asks whether to remove a look; %1 is its name</comment>
        <translation>Remove the look “%1”?</translation>
    </message>
    <message>
        <source>Looks.Remove.Detail</source>
        <comment>Says that removing a look keeps the file it was imported from</comment>
        <translation>Brimlux deletes its copy of the look; the file you imported it from is kept.</translation>
    </message>
    <message>
        <source>Looks.Remove.Confirm</source>
        <comment>Button that removes the look</comment>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Looks.Remove.Cancel</source>
        <comment>Button that keeps the look</comment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Looks.NotRemoved.Title</source>
        <comment>Title of the message that a look could not be removed</comment>
        <translation>Look Not Removed</translation>
    </message>
    <message>
        <source>Shortcuts.LookMenu</source>
        <comment>Keyboard shortcut: the menu of the applied look (removes a look of one's own)</comment>
        <translation>Menu of the applied look (remove one of your own)</translation>
    </message>
</context>
</TS>
