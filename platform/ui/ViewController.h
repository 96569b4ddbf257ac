// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

#include "platform/ui/Transitioning.h"

namespace brimlux::ui {

namespace detail {
class PresentationContainer;
class Presentation;
}  // namespace detail

/// Handed to viewWillTransitionToSize. A desktop window resizes without an
/// animation of its own, so the alongside blocks run at once (the layout has
/// already given the children their new geometry) and the completions right
/// after the size change has been announced.
class TransitionCoordinator {
public:
    explicit TransitionCoordinator(double duration = 0.0) : duration_(duration) {}
    void animateAlongsideTransition(std::function<void()> alongside, std::function<void()> completion = {});
    double transitionDuration() const { return duration_; }
    /// Runs the completions collected so far (the toolkit calls it).
    void finish();

private:
    double duration_;
    std::vector<std::function<void()>> completions_;
};

enum class ModalPresentationStyle { fullScreen, formSheet };

/// A screen: the controller is its own view. The view is built once, when it
/// is first needed (shown, laid out or asked for), by setupView() then
/// viewDidLoad(). The controller at the root of a window appears when the
/// window is shown and disappears when it is hidden; presented controllers
/// appear and disappear with their presentation. Main thread only.
class ViewController : public QWidget {
    Q_OBJECT
public:
    explicit ViewController(QWidget* parent = nullptr);
    ~ViewController() override;

    /// Builds the view once (setupView() then viewDidLoad()); later calls do nothing.
    void loadViewIfNeeded();
    bool isViewLoaded() const { return loaded_; }

    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    /// Every change of size of an appeared controller (a window resize reaches
    /// the root controller and the presented ones); `size` is the new size.
    virtual void viewWillTransitionToSize(QSize /*size*/, TransitionCoordinator& /*coordinator*/) {}
    virtual void didReceiveMemoryWarning() {}
    /// Subclasses build their view here, typically ui.setupUi(this).
    virtual void setupView() {}

    /// Shown as the window title while this controller is the top screen.
    QString title() const { return title_; }
    void setTitle(const QString& title);

    /// Presents `controller` modally in this controller's window and takes
    /// ownership of it (it is deleted after its dismissal). It covers the
    /// window (fullScreen) or sits centred on a dimmed window (formSheet). Its
    /// transitioning delegate's animator runs the transition when `animated`,
    /// otherwise a short fade; `completion` runs on the main thread after it.
    /// A request made while another transition runs waits for it to end.
    void present(ViewController* controller, bool animated, std::function<void()> completion = {});
    /// Dismisses what this controller presented or, when it presents nothing,
    /// this controller itself. Controllers presented above go with it.
    void dismiss(bool animated, std::function<void()> completion = {});
    ViewController* presentedViewController() const { return presented_; }
    ViewController* presentingViewController() const { return presenting_; }

    /// Not owned: the delegate must outlive the presentations it animates.
    void setTransitioningDelegate(TransitioningDelegate* delegate) { transitioningDelegate_ = delegate; }
    TransitioningDelegate* transitioningDelegate() const { return transitioningDelegate_; }
    /// The size a form sheet of this controller asks for (invalid: the standard sheet).
    QSize preferredContentSize() const { return preferredContentSize_; }
    void setPreferredContentSize(QSize size) { preferredContentSize_ = size; }
    void setModalPresentationStyle(ModalPresentationStyle style) { presentationStyle_ = style; }
    ModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }

    bool isAppeared() const { return appearance_ == Appearance::appeared; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class detail::Presentation;
    enum class Appearance { disappeared, appearing, appeared, disappearing };

    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    bool isTopScreen() const;
    void applyWindowTitle();

    bool loaded_ = false;
    Appearance appearance_ = Appearance::disappeared;
    bool appearanceAnimated_ = false;
    QString title_;
    QPointer<ViewController> presented_;
    QPointer<ViewController> presenting_;
    QPointer<detail::PresentationContainer> container_;
    TransitioningDelegate* transitioningDelegate_ = nullptr;
    ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::fullScreen;
    QSize preferredContentSize_;
};

/// Tells every view controller that memory is short (didReceiveMemoryWarning).
/// The application calls it when the system reports memory pressure.
void broadcastMemoryWarning();

}  // namespace brimlux::ui
