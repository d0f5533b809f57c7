// JSON_ARRAYAGG and JSON_OBJECTAGG over the demo schema's department 30 (by EMPNO: LINDQVIST no
// commission, ABARA 350, VOLKOVA 520, QUINLAN 0, DUMONT none) and department 10; answers worked
// out by hand from those rows.
#include "EngineFixture.h"

#include "engine/DemoSchema.h"

namespace {

class TJsonAggregateTest : public TEngineFixture
{
protected:
    void SetUp() override
    {
        TEngineFixture::SetUp();
        CreateDemoSchema(*Database);
    }
};

} // namespace

TEST_F(TJsonAggregateTest, ArraysAndObjectsGatherTheGroupsRows)
{
    ExpectValues({
        // Nulls are left out of an array unless NULL ON NULL keeps them; ORDER BY orders it.
        {"select json_arrayagg(comm order by empno) from emp where deptno = 30", "[350,520,0]"},
        {"select json_arrayagg(comm null on null order by empno) from emp where deptno = 30", "[null,350,520,0,null]"},
        {"select json_arrayagg(ename order by sal desc) from emp where deptno = 10", "[\"HARGREAVE\",\"MARSH\",\"ESPOSITO\",\"FAIRLIE\"]"},
        {"select json_arrayagg(sal order by ename desc nulls last) from emp where deptno = 10", "[3275.5,6200,1280,2600]"},
        // Objects nest as JSON; FORMAT JSON takes text as JSON.
        {"select json_arrayagg(json_object('n' value ename) order by ename) from emp where deptno = 10",
         "[{\"n\":\"ESPOSITO\"},{\"n\":\"FAIRLIE\"},{\"n\":\"HARGREAVE\"},{\"n\":\"MARSH\"}]"},
        {"select json_arrayagg(x format json) from (select '{\"a\":[1]}' x from dual)", "[{\"a\":[1]}]"},
        // Objects keep Null members unless ABSENT ON NULL leaves them out.
        {"select json_objectagg(key ename value comm) from (select ename, comm from emp where deptno = 30 and empno < 7400 order by empno)",
         "{\"LINDQVIST\":null,\"ABARA\":350,\"VOLKOVA\":520}"},
        {"select json_objectagg(ename value comm absent on null) from (select ename, comm from emp where deptno = 30 order by empno)",
         "{\"ABARA\":350,\"VOLKOVA\":520,\"QUINLAN\":0}"},
        // A group without rows gives Null; per group with GROUP BY.
        {"select nvl(json_arrayagg(ename), 'none') from emp where 1 = 0", "none"},
        {"select deptno || ':' || json_arrayagg(ename order by ename) from emp group by deptno order by deptno",
         "10:[\"ESPOSITO\",\"FAIRLIE\",\"HARGREAVE\",\"MARSH\"]"},
    });
}
