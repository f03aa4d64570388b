#pragma once
// The UNO side of the spreadsheet layer, for the few units compiled against LibreOffice's
// UNO headers (the build gives them the include folders): the objects a Spreadsheet works
// on, and the conversions between Qt's and UNO's types.

#include "reports/spreadsheet.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

namespace css = ::com::sun::star;

inline rtl::OUString ou(const QString &s)
{
    return rtl::OUString(reinterpret_cast<const sal_Unicode *>(s.utf16()), s.size());
}

inline QString qs(const rtl::OUString &s)
{
    return QString(reinterpret_cast<const QChar *>(s.getStr()), s.getLength());
}

template <class T> css::uno::Reference<T> query(const css::uno::Reference<css::uno::XInterface> &object)
{
    return css::uno::Reference<T>(object, css::uno::UNO_QUERY_THROW);
}

inline css::uno::Any property(const css::uno::Reference<css::uno::XInterface> &object, const char *name)
{
    return query<css::beans::XPropertySet>(object)->getPropertyValue(rtl::OUString::createFromAscii(name));
}

// The attached Calc and the workbook being made. A missing workbook or sheet throws, which
// fails the step as any refusal of Calc does.
struct CalcObjects {
    css::uno::Reference<css::uno::XComponentContext> remote;
    css::uno::Reference<css::frame::XDesktop2> desktop;
    css::uno::Reference<css::lang::XComponent> document;
    css::uno::Reference<css::sheet::XSpreadsheet> sheet; // the current sheet

    void needDocument() const
    {
        if (!document.is())
            throw css::uno::RuntimeException(ou(QStringLiteral("Нет рабочей книги")));
    }

    css::uno::Reference<css::sheet::XSpreadsheets> sheets() const
    {
        needDocument();
        return query<css::sheet::XSpreadsheetDocument>(document)->getSheets();
    }

    css::uno::Reference<css::sheet::XSpreadsheet> sheetAt(int index) const
    {
        return query<css::sheet::XSpreadsheet>(query<css::container::XIndexAccess>(sheets())
                                                   ->getByIndex(index - 1)
                                                   .get<css::uno::Reference<css::uno::XInterface>>());
    }

    css::uno::Reference<css::sheet::XSpreadsheet> sheetNamed(const QString &name) const
    {
        return query<css::sheet::XSpreadsheet>(
            sheets()->getByName(ou(name)).get<css::uno::Reference<css::uno::XInterface>>());
    }

    css::uno::Reference<css::frame::XController> controller() const
    {
        needDocument();
        return query<css::frame::XModel>(document)->getCurrentController();
    }

    css::uno::Reference<css::table::XCellRange> range(const css::uno::Reference<css::sheet::XSpreadsheet> &on,
                                                      const QString &name) const
    {
        if (!on.is())
            throw css::uno::RuntimeException(ou(QStringLiteral("Нет листа")));
        return on->getCellRangeByName(ou(name));
    }
};
