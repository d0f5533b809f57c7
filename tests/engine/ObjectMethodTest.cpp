// Methods of schema object types run from PL/SQL: MEMBER functions and procedures on SELF,
// STATIC functions and a constructor of the type's own. The answers were worked out by hand.
#include "EngineFixture.h"

namespace {

class TObjectMethodTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        TEngineFixture::SetUp();
        Database->EnableServerOutput(20000);
        Execute("create type rect as object (w number, h number,\n"
                "  member function area return number,\n"
                "  member function scaled(f number) return rect,\n"
                "  member procedure grow(f number),\n"
                "  member function describe(label varchar2 default 'rect') return varchar2,\n"
                "  static function square(side number) return rect,\n"
                "  static procedure say(word varchar2),\n"
                "  constructor function rect(side number) return self as result)");
        Execute("create type body rect as\n"
                "  member function area return number is begin return w * h; end;\n"
                "  member function scaled(f number) return rect is begin return rect(w * f, h * f); end;\n"
                "  member procedure grow(f number) is begin self.w := self.w * f; h := h * f; end;\n"
                "  member function describe(label varchar2 default 'rect') return varchar2 is\n"
                "    total number := area();\n"
                "  begin\n"
                "    return label || ' ' || w || 'x' || h || '=' || total;\n"
                "  end;\n"
                "  static function square(side number) return rect is begin return rect(side, side); end;\n"
                "  static procedure say(word varchar2) is begin dbms_output.put_line('rect says ' || word); end;\n"
                "  constructor function rect(side number) return self as result is\n"
                "  begin\n"
                "    w := side; h := side;\n"
                "    return;\n"
                "  end;\n"
                "end;");
    }
};

TEST_F(TObjectMethodTest, MembersStaticsAndConstructorsRun)
{
    Execute("declare\n"
            "  r rect := rect(2, 3);\n"
            "  s rect := rect(4);\n"
            "  q rect;\n"
            "begin\n"
            "  dbms_output.put_line(r.area() || ' ' || r.area || ' ' || s.area());\n"
            "  r.grow(2);\n"
            "  dbms_output.put_line(r.w || ' ' || r.h);\n"
            "  q := r.scaled(0.5);\n"
            "  dbms_output.put_line(q.describe() || ' / ' || r.describe('big'));\n"
            "  q := rect.square(5);\n"
            "  dbms_output.put_line(q.area());\n"
            "  rect.say('hi');\n"
            "end;");
    EXPECT_EQ(Output(), QStringList({"6 6 16", "4 6", "rect 2x3=6 / big 4x6=24", "25", "rect says hi"}));
}

TEST_F(TObjectMethodTest, CallsThatCannotRun)
{
    Execute("create type dot as object (x number, member function norm return number)");
    Execute("create table dots (d dot)");
    const struct
    {
        const char* Block;
        const char* Message;
    } cases[] = {
        {"declare r rect; begin dbms_output.put_line(r.area()); end;", "ORA-30625: method dispatch on NULL SELF argument is disallowed"},
        {"declare r rect := rect(1, 2); begin r.grow(); end;", "PLS-00306: wrong number or types of arguments in call to 'GROW'"},
        {"declare r rect := rect(1, 2); begin r.grow(1, 2); end;", "PLS-00306: wrong number or types of arguments in call to 'GROW'"},
        {"declare r rect := rect(1, 2, 3); begin null; end;", "PLS-00306: wrong number or types of arguments in call to 'RECT'"},
        {"declare d dot := dot(1); begin dbms_output.put_line(d.norm()); end;", "ORA-04067: not executed, type body"},
        {"select t.d.norm() from dots t", "Tarnwick-020: a method call (DOT.NORM) in SQL is not supported by the embedded engine"},
    };
    for (const auto& c : cases) {
        const TEngineError error = ErrorOf(QString::fromUtf8(c.Block));
        EXPECT_TRUE(error.Message.contains(QString::fromUtf8(c.Message))) << c.Block << "\n" << error.Message.toStdString();
    }
}

} // namespace
