pragma Singleton
import QtQuick
import Kestrowan

// Opening things from any screen: detail pages on the window's navigation stack,
// and service links in the user's browser.
QtObject {
    id: navigation

    // The window's navigation stack: the shell and every detail page live in it.
    function stackOf(context) {
        for (let item = context; item; item = item.parent) {
            if (item.objectName === "navigation")
                return item
        }
        return null
    }

    // The window's root item, which every item of the window sits under.
    function windowRoot(item) {
        while (item.parent)
            item = item.parent
        return item
    }

    // Pushes DetailPage(title, page) over the current screen and returns a promise
    // that settles when that page is closed. `page` is a QML file's address,
    // `properties` the page's inputs. Closing the page gives the keyboard focus
    // back to what held it when the page opened (the row that opened it), if
    // that is on display again.
    function showDetail(context, title, page, properties) {
        const stack = stackOf(context)
        if (!stack)
            return Promise.reject(new Error("showDetail: no navigation stack above " + context))
        const opener = stack.Window.activeFocusItem
        const reason = opener && opener.focusReason !== undefined ? opener.focusReason : Qt.OtherFocusReason
        return new Promise(resolve => {
            const detail = stack.push(component("DetailPage.qml"),
                                      { title: title, page: page, pageProperties: properties })
            // After the stack has handed the focus to the screen beneath.
            detail.closed.connect(() => {
                Qt.callLater(() => {
                    if (opener && opener.visible)
                        opener.forceActiveFocus(reason)
                })
                resolve()
            })
        })
    }

    // A row's or a button's destination: the registered screen with the service
    // client and the identifier it loads.
    function openDestination(context, api, destination) {
        if (!destination || !destination.url) {
            console.warn("openDestination: no page for screen", destination ? destination.screen : destination)
            return Promise.resolve()
        }
        return showDetail(context, destination.title, destination.url, { api: api, identifier: destination.id })
    }

    // Opens a reply's link in the browser; when that fails and the asking screen
    // is still there, says so for four seconds.
    function openLink(context, link) {
        const opener = linkOpener.createObject(context)
        opener.failed.connect(() => showSnackBar(context, "Не удалось открыть ссылку.", 4000))
        opener.finished.connect(() => opener.destroy())
        opener.open(link === undefined || link === null ? "" : String(link))
    }

    // A snack bar at the bottom of the window, owned by `context`: it goes when
    // that screen goes. Returns the snack bar, which removes itself when closed.
    function showSnackBar(context, text, duration) {
        return component("SnackBar.qml").createObject(
                    context, { text: text, duration: duration, parent: windowRoot(context) })
    }

    readonly property Component linkOpener: Component { LinkOpener {} }

    // Loaded by address (the engine keeps them once loaded): the pages themselves
    // use this object, so naming their types here would make the two depend on
    // each other.
    function component(file) {
        return Qt.createComponent(file)
    }
}
