prompt Creating tables
create table brands (
  brand_id   number(4)    constraint brands_pk primary key,
  brand_name varchar2(30) constraint brands_name_nn not null
);

create table products (
  product_id      number(6)     constraint products_pk primary key,
  brand_id        number(4)     constraint products_brand_fk references brands,
  product_name    varchar2(40)  constraint products_name_nn not null,
  unit_price      number(8,2),
  product_details varchar2(4000)
                  constraint products_details_json check (product_details is json)
);

create table shipments (
  shipment_id number(8) constraint shipments_pk primary key,
  shipped_on  date,
  contents    varchar2(4000) constraint shipments_contents_json check (contents is json)
);
